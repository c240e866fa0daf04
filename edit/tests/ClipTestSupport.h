// The editing fixture with a document that can be replaced within a test: each table case
// starts from a new document, as a second editor would hold it.
#pragma once
#include <string>

#include "edit/tests/EditTestSupport.h"

struct ClipEditFixture : EditFixture {
  // Replaces the document (and its undo history) by one holding the text.
  void NewText(const std::string& text) {
    UndoBufferFree(&undo);
    NewDocument();
    ed = EditState();
    undo = UndoState();
    doc->t->layout.tabWidth = 4;
    doc->t->layout.wrapColumn = 4000;
    EditBind(&ed, nullptr, doc->t, &tv, view, &undo, &editHost, nullptr);
    UndoBufferInit(&undo, 0);
    Text(text);
  }
};
