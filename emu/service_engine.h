// The engine behind the services of service.h, as the machine uses it:
// a service's ROM entry reaches its host handler, and a call that waits or
// invokes a guest interrupt is kept until the guest is done, found again by
// a token it leaves on the guest stack. Only the Machine uses this.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "emu/regs.h"
#include "emu/rom.h"
#include "emu/service.h"
#include "emu/types.h"

namespace emu {

class Machine;
class Rom;

class ServiceEngine {
  public:
    explicit ServiceEngine(Machine& m);
    ServiceEngine(const ServiceEngine&) = delete;
    ServiceEngine& operator=(const ServiceEngine&) = delete;

    // The shared ROM sequences; once, before any entry is added.
    void lay_out(Rom& rom);
    // See Machine::add_entry, set_service and service_entry.
    FarPtr add_entry(ServiceHandler handler);
    FarPtr add_entry(const std::string& label, ServiceHandler handler);
    void set_service(std::uint8_t intno, ServiceHandler handler);
    FarPtr service_entry(std::uint8_t intno) const;
    // See Machine::set_service_front and host_stub.
    void set_front(std::uint8_t intno, std::uint16_t code);
    FarPtr host_stub(std::uint8_t intno) const;
    // Where an unclaimed vector points: an IRET.
    FarPtr iret() const { return FarPtr{off_iret, kRomSegment}; }

    // Power-on: the calls in progress are gone.
    void reset();
    // Every service's vector at its stub.
    void point_vectors();
    // A timed wait's moment came since the last look: the CPU leaves HLT.
    bool take_wake();

  private:
    struct Service {
        ServiceHandler handler;
        std::uint16_t entry = 0;
        std::uint16_t front = 0;  // x86 code in front of the stub (0: none)
        std::uint8_t intno = 0;   // the vector it serves (0 for bare entries)
    };

    // The handler runs when the guest reaches the host entry at F000:off.
    FarPtr bind(std::uint16_t off, ServiceHandler handler);
    std::uint16_t new_token();
    void entered(int id);
    // Wait or invoke finished: find the call by the token on the stack.
    void resumed(bool from_invoke);
    void write_regs_except_cs_ip(const Regs& r);
    void arm_wake(Time when);
    void carry_out(std::unique_ptr<ServiceCall> call, Step s);

    Machine& m;
    std::vector<Service> services;
    int service_of_int[256];
    std::unordered_map<std::uint16_t, std::unique_ptr<ServiceCall>> frames;
    std::uint16_t next_token = 1;
    std::uint16_t off_iret = 0, off_wait = 0, off_resume = 0, off_invoke_ret = 0;
    bool wake = false;  // a timed wait's moment came: leave HLT
    // The registers as they were when the current ROM hook began; writes
    // go out only for what differs.
    Regs live;
};

}  // namespace emu
