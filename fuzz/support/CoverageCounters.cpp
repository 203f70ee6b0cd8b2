/*
 * Finds where each loaded module keeps its coverage counters by reading the section table of its
 * ELF file on disk, then holds spans over the live counters in memory. snapshot() and takeIn()
 * walk those spans in the same order, so a byte's position alone says which counter it belongs to,
 * and a snapshot fits only a process with the same modules in that order.
 */
#include "fuzz/support/CoverageCounters.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <fstream>

namespace velora::fuzz {

namespace {

// With its terminating NUL, so that a longer name does not match.
constexpr std::string_view kCounterSection{"__sancov_cntrs", sizeof "__sancov_cntrs"};

template <class Entry>
bool readAt(std::ifstream& file, std::uint64_t offset, Entry& entry) {
    file.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(file.read(reinterpret_cast<char*>(&entry), sizeof entry));
}

// The counters section of the ELF file at `path`, as an address relative to
// the module's load address and a size; a size of 0 when it has none.
std::pair<ElfW(Addr), std::size_t> counterSectionOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    ElfW(Ehdr) header{};
    ElfW(Shdr) names{};
    if (!readAt(file, 0, header) || !readAt(file, header.e_shoff + header.e_shstrndx * sizeof names, names)) {
        return {0, 0};
    }
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        ElfW(Shdr) entry{};
        char name[kCounterSection.size()] = {};
        if (readAt(file, header.e_shoff + index * sizeof entry, entry) &&
            readAt(file, names.sh_offset + entry.sh_name, name) && std::string_view(name, sizeof name) == kCounterSection) {
            return {entry.sh_addr, entry.sh_size};
        }
    }
    return {0, 0};
}

}  // namespace

CoverageCounters::CoverageCounters() {
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void* found) {
            // The main program comes with an empty name. A module with no file behind its name,
            // such as the vDSO, yields a size of 0 and is skipped.
            const std::string path = module->dlpi_name && *module->dlpi_name ? module->dlpi_name : "/proc/self/exe";
            const auto [address, size] = counterSectionOf(path);
            if (size > 0) {
                auto* start = reinterpret_cast<std::uint8_t*>(module->dlpi_addr + address);
                static_cast<std::vector<std::span<std::uint8_t>>*>(found)->emplace_back(start, size);
            }
            // Any other value would end the walk over the modules.
            return 0;
        },
        &regions_);
    for (const auto& region : regions_) size_ += region.size();
}

std::string CoverageCounters::snapshot() const {
    std::string counters;
    counters.reserve(size_);
    for (const auto& region : regions_) counters.append(reinterpret_cast<const char*>(region.data()), region.size());
    return counters;
}

void CoverageCounters::takeIn(std::string_view other) const {
    std::size_t at = 0;
    for (const auto& region : regions_) {
        for (std::uint8_t& counter : region) {
            if (at >= other.size()) return;
            // The larger count wins: 3 here and 5 there gives 5. A sum would count twice what a
            // forked child inherited.
            counter = std::max(counter, static_cast<std::uint8_t>(other[at++]));
        }
    }
}

}  // namespace velora::fuzz
