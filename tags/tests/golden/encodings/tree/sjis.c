/* 初期化処理: 表示用の値を準備する */
int 初期化(void);  /* 宣言だけ */
static const char *label = "ソ";
int init_display(int 幅) /* 幅は文字数 */
{
    return 幅;
}
/* 終了処理 */
void finish(void) { }
