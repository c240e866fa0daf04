// 設定を書く (UTF-8, 印あり)
int write_settings(void) { return 1; }
