#pragma once

#include <cstdint>

#include "Classes/Namespace.h"

namespace velora::app {

// What the shared AddrBook tells the running sync engine, on the thread
// doing the work: reading progress on the reading thread, write-back
// progress and its end on the writing thread. Every operation is optional.
class AddrBookDelegate {
public:
    virtual ~AddrBookDelegate() = default;

    // The share of the device book read so far, 0 to 1.
    virtual void readLocalProgress(float /*share*/) {}
    // Records written so far of all records.
    virtual void ItemForAddrBookAtIndexPath(long /*done*/, long /*total*/) {}
    // Every record written and saved.
    virtual void allDataControlFinished() {}
    // Declared for the engines; AddrBook never sends it.
    virtual void DeleteAllContacts(std::int32_t /*count*/, std::int32_t /*current*/) {}
};

}  // namespace velora::app
