/*
 * 在庫管理の小さな例: 品目の表を読み、足りない品目を知らせる。
 * 数量は整数で持ち、単価は銭の単位で持つ (浮動小数点の誤差を避けるため)。
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_ITEMS 256      /* 表に載せられる品目の上限 */
#define NAME_BYTES 64      /* 品目名の最大バイト数 (終端を含む) */

typedef struct Item {
    char name[NAME_BYTES]; /* 品目名: 例えば「ボールペン（黒）」 */
    int quantity;          /* 今ある数 */
    int minimum;           /* これを下回ったら発注する */
    long price;            /* 単価 (銭) */
} Item;

static Item g_items[MAX_ITEMS];
static int g_count = 0;

// 一行を品目として読む。書式は「名前,数量,最低数,単価」。
static int parse_line(const char *line, Item *out)
{
    const char *comma = strchr(line, ',');
    size_t length;
    if (comma == NULL) return 0;          // 区切りがない行は飛ばす
    length = (size_t)(comma - line);
    // A name of 64 bytes or more is cut to 63, which leaves room for the terminator written below.
    if (length >= NAME_BYTES) length = NAME_BYTES - 1;
    memcpy(out->name, line, length);
    out->name[length] = '\0';
    // All three numbers must convert; on failure, out may already hold the name and some of the
    // fields.
    if (sscanf(comma + 1, "%d,%d,%ld", &out->quantity, &out->minimum, &out->price) != 3) return 0;
    return out->quantity >= 0 && out->minimum >= 0;
}

/* 足りない品目を一覧にして、合計の発注額も示す。 */
static long report_shortages(FILE *to)
{
    long total = 0;
    int i;
    fprintf(to, "不足している品目:\n");
    for (i = 0; i < g_count; i++) {
        const Item *item = &g_items[i];
        if (item->quantity < item->minimum) {
            // With a minimum of 10 and 4 in stock, need is 16, which brings the stock to 20; stock
            // equal to the minimum orders nothing.
            int need = item->minimum * 2 - item->quantity;   /* 余裕を見て最低数の二倍まで */
            total += need * item->price;
            fprintf(to, "  %-20s 現在 %4d / 最低 %4d → 発注 %4d 個\n", item->name, item->quantity, item->minimum, need);
        }
    }
    // A total of 12345 prints as 123 and 45.
    fprintf(to, "発注額の合計: %ld 円 %02ld 銭\n", total / 100, total % 100);
    return total;
}

int main(int argc, char **argv)
{
    char buffer[512];
    FILE *in = argc > 1 ? fopen(argv[1], "r") : stdin;
    if (in == NULL) {
        fprintf(stderr, "ファイルを開けません: %s\n", argv[1]);
        return 1;
    }
    // The count is tested first, so a full table ends the loop before g_items is indexed past its
    // end.
    while (g_count < MAX_ITEMS && fgets(buffer, sizeof buffer, in) != NULL) {
        buffer[strcspn(buffer, "\r\n")] = '\0';   // 行末の改行を落とす
        if (buffer[0] == '#' || buffer[0] == '\0') continue;   /* 注釈行と空行 */
        // The line is parsed straight into the next free slot; g_count grows only on success, so
        // the next line overwrites a rejected one.
        if (parse_line(buffer, &g_items[g_count])) g_count++;
        else fprintf(stderr, "読めない行です: \"%s\"\n", buffer);
    }
    if (in != stdin) fclose(in);
    report_shortages(stdout);
    return 0;
}
