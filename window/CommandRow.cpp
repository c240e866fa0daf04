#include "window/CommandRow.h"

const CommandRow* FindCommandRowIn(const CommandRowTable* table, uint16_t command, const CommandRow* after) {
  if (!table) return nullptr;
  const CommandRow* end = table->rows + table->count;
  for (const CommandRow* row = after ? after + 1 : table->rows; row < end; ++row)
    if (command >= row->first && command <= row->last) return row;
  return nullptr;
}

uint32_t CommandFlagsIn(const CommandRowTable* table, uint16_t command) {
  uint32_t flags = 0;
  for (const CommandRow* row = FindCommandRowIn(table, command); row; row = FindCommandRowIn(table, command, row))
    flags |= row->flags;
  return flags;
}
