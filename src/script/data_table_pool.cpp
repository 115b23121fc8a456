/*
 * Stores the numbered tables in gScript.dataTables, keeping each slot's block and size in step.
 */
#include "script/data_table_pool.h"

#include <new>

#include "platform/system/work_meter.h"
#include "script/script_state.h"


DataTableSlot* TBLslot(int32_t n) { return (n >= 0 && n < kDataTableCount) ? &gScript.dataTables[size_t(n)] : nullptr; }

uint8_t* TBLreplace(int32_t n, uint32_t size) {
    DataTableSlot* s = TBLslot(n);
    if (!s) return nullptr;
    // The old block goes before the new one is requested, so both never take memory together and a
    // failed allocation leaves the slot empty.
    s->block.reset();
    s->size = 0;
    if (size == 0) return nullptr;
    s->block.reset(new (std::nothrow) uint8_t[size]());
    if (!s->block) return nullptr;
    // Every table made is cleared first: what it costs whatever fills it.
    work::chargeCopy(int64_t(size));
    s->size = size;
    return s->block.get();
}

void CmdDataFree(int32_t n) {
    DataTableSlot* s = TBLslot(n);
    if (!s || !s->block) return;
    s->block.reset();
    s->size = 0;
}
