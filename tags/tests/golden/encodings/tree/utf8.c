// 設定を読む (UTF-8, 印なし)
int read_settings(const char *名前)  // 名前はファイル名
{
  return 0;
}
