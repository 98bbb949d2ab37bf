// tam-emu's --fault: a fault of drive C: that comes at a given DOS call
// writing to it, so a DOS program's error handling can be tried from the
// command line. The fault takes the path the test API's faults take
// (emu/dos: a device error through the program's INT 24h handler, or a
// write that stores less than it was given).
#include <cstdint>
#include <string>

#include "emu/cli/cli.h"

namespace emu::cli {

namespace {

constexpr std::uint64_t kMostWriteCalls = 1000000000;

struct KindName {
    const char* name;
    DriveFaultAt::Kind kind;
};
constexpr KindName kKinds[] = {
    {"write-protect", DriveFaultAt::Kind::WriteProtect},
    {"not-ready", DriveFaultAt::Kind::NotReady},
    {"full", DriveFaultAt::Kind::Full},
};

// "not-ready@3": the kind, then the number of the write call, from 1.
bool parse_fault(const std::string& v, DriveFaultAt& fault, std::string& why) {
    const std::size_t at = v.find('@');
    if (at == std::string::npos) {
        why = "KIND@N, e.g. write-protect@1";
        return false;
    }
    const std::string kind = v.substr(0, at), number = v.substr(at + 1);
    bool known = false;
    for (const KindName& k : kKinds)
        if (kind == k.name) {
            fault.kind = k.kind;
            known = true;
        }
    if (!known) {
        why = "KIND is write-protect, not-ready or full";
        return false;
    }
    std::uint64_t n = 0;
    bool digits = !number.empty() && number.size() <= 10;
    for (char c : number) {
        if (c < '0' || c > '9') digits = false;
        if (digits) n = n * 10 + std::uint64_t(c - '0');
    }
    if (!digits || n < 1 || n > kMostWriteCalls) {
        why = "N is a write call's number, 1 (the first) to " + std::to_string(kMostWriteCalls);
        return false;
    }
    fault.at_write_call = n;
    return true;
}

OptionRegistrar o_fault({"--fault", "KIND@N",
                         "drive C: turns write-protected, not ready or full (KIND write-protect, not-ready, "
                         "full) at the Nth DOS call that writes to it (create, write, close after writing, "
                         "rename, delete, attributes, directories; 1 the first; a retry is the same "
                         "call) and stays so: the program meets a device error (its INT 24h handler) or "
                         "writes that store nothing; repeatable",
                         [](Config& c, const std::string& v) {
                             DriveFaultAt fault{DriveFaultAt::Kind::Full, 0};
                             if (!parse_fault(v, fault, c.refusal)) return false;
                             c.options.dos.faults_at.push_back(fault);
                             return true;
                         }});

}  // namespace

}  // namespace emu::cli
