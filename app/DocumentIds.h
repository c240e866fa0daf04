// Dialog and item ids of the document commands' own dialogs (app/res/Document.rc).
// The resource script includes this header too, so it holds nothing but macros.
#pragma once

#define IDD_ENCODING_CHANGED 1581   // "Encoding changed": &Reload file, &Keep contents, Cancel
#define IDD_TIMESTAMP_RELOAD 1695   // the file changed: reload? Yes, No, Cancel
#define IDD_TIMESTAMP_SAVE 1696     // the file changed: save over it? Yes, No
#define IDD_RENAME 188
#define IDC_TIMESTAMP_NAME 1001     // the file's name (read-only edit)
#define IDC_TIMESTAMP_NO_MORE 1002  // "N&o more check while open this file"
#define IDC_ENCODING_RELOAD 1003    // "&Reload file" ("&Force change" for a document without a file)
#define IDC_ENCODING_KEEP 1004      // "&Keep contents"
#define IDC_RENAME_CURRENT 236      // the current name
#define IDC_RENAME_NEW 100          // the new name (at most 1039 characters)
#define IDC_RENAME_REAL 1828        // "Change &real file name"
#define IDC_RENAME_HELP 339
#define IDD_HISTORY_MISSING 1674    // "Open by history": the entry's file was not found
#define IDC_HISTORY_MISSING_TEXT 1929
#define IDC_HISTORY_DELETE IDYES    // "&Delete history"
#define IDC_HISTORY_NEW_FILE IDNO   // "&New file"
#define IDD_HISTORY_ENCODING 1587   // "History open": the entry's last encoding or detection
#define IDC_HISTENC_NO_MORE 1443    // "&No more this message"
#define IDC_HISTENC_NAME 1444       // the entry's last encoding
#define IDC_HISTENC_LAST 1445       // "&Use last encoding"
#define IDC_HISTENC_AUTO 1446       // "&Automatic encoding sense"
#define IDC_HISTENC_LABEL 1448
#define IDC_HISTENC_PATH 1449
#define IDD_PART_OF_FILE 259        // "Open part of file": the byte range of a big file
#define IDC_PART_NAME 1982
#define IDC_PART_TRACK 1983         // the range in ten-thousandths of the file
#define IDC_PART_START 1984         // the first byte
#define IDC_PART_LENGTH 1985        // the bytes read
#define IDC_PART_SIZE 1986          // the file's size
#define IDC_PART_START_BYTES 1987   // "Bytes" after the start
#define IDC_PART_LENGTH_BYTES 1988  // "Bytes" after the length
#define IDC_PART_TARGET 1634        // "&Target": a range, not the whole file
#define IDC_PART_ALIGN 2002         // "&Line alignment"
#define IDC_PART_PLAIN 2016         // "&Disable highlight"
#define IDC_PART_NO_WRAP 2018       // "&Orikaeshi max"
#define IDC_PART_BY_START 2020      // "&Position": the thumb moves the range
#define IDC_PART_BY_LENGTH 2021     // "&Size": the thumb moves the range's end
#define IDC_PART_READ_ONLY 2157     // "&Read only"
#define IDC_PART_HELP 9
