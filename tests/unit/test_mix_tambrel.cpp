// Finding the card's base port in the master environment, over a memory
// image laid out as DOS lays out PSPs, memory control blocks and
// environments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mixer/popup/tambrel_env.h"

namespace {

struct Image {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x110000, 0);
    uint8_t read8(uint16_t seg, uint16_t off) const { return bytes[(uint32_t)seg * 16 + off]; }
    uint16_t read16(uint16_t seg, uint16_t off) const {
        return (uint16_t)(read8(seg, off) | read8(seg, (uint16_t)(off + 1)) << 8);
    }
    void put8(uint16_t seg, uint16_t off, uint8_t v) { bytes[(uint32_t)seg * 16 + off] = v; }
    void put16(uint16_t seg, uint16_t off, uint16_t v) {
        put8(seg, off, (uint8_t)v);
        put8(seg, (uint16_t)(off + 1), (uint8_t)(v >> 8));
    }
    // A PSP with its parent and its environment.
    void psp(uint16_t seg, uint16_t parent, uint16_t env) {
        put8(seg, 0, 0xCD);
        put8(seg, 1, 0x20);
        put16(seg, PSP_PARENT, parent);
        put16(seg, PSP_ENVIRONMENT, env);
    }
    // An environment block of `paragraphs` with the given variables
    // (each "NAME=value"), then the double NUL.
    void environment(uint16_t seg, uint16_t paragraphs, const std::vector<std::string>& vars,
                     char kind = 'M') {
        put8((uint16_t)(seg - 1), 0, (uint8_t)kind);
        put16((uint16_t)(seg - 1), 3, paragraphs);
        uint16_t at = 0;
        for (const auto& v : vars) {
            for (char c : v) put8(seg, at++, (uint8_t)c);
            put8(seg, at++, 0);
        }
        put8(seg, at, 0);
    }
};

constexpr uint16_t SHELL = 0x0100, SHELL_ENV = 0x0200, OWN = 0x0800, OWN_ENV = 0x0900, ROM = 0xF000;

// The port the shell's environment yields, or 0 for none.
uint16_t port_for(const std::vector<std::string>& vars, uint16_t paragraphs = 16) {
    Image m;
    m.psp(SHELL, SHELL, SHELL_ENV);
    m.environment(SHELL_ENV, paragraphs, vars);
    EnvironmentBlock env;
    if (!locate_master_environment(m, SHELL, OWN, &env)) return 0xFFFF;
    uint16_t port = 0;
    return scan_tambrel(m, env, &port) ? port : 0;
}

TEST(TambrelValue, PortFieldOfTheVariable) {
    struct Case {
        std::vector<std::string> vars;
        uint16_t port;
    } cases[] = {
        {{"PATH=C:\\", "TAMBREL=A220 I7 D1 T2"}, 0x220},
        {{"TAMBREL=A240 I5 D1 T3"}, 0x240},
        {{"TAMBREL=a220 i5 d1"}, 0x220},
        {{"TAMBREL=A230 I5 D1"}, 0x230},
        {{"TAMBREL=A2A0 I5 D1"}, 0x210},     // letters are not hexadecimal digits here
        {{"XTAMBREL=A240"}, 0x240},          // only the name's last seven letters count
        {{"TAMBREL=I5 a220 A240"}, 0x240},   // an upper-case A anywhere in reach wins
        {{"TAMBREL=         A240"}, 0x240},  // the tenth character after "="
        {{"TAMBREL=          A240"}, 0},     // the eleventh
        {{"TAMBREL=I5 D1 T2"}, 0},
        {{"tambrel=A240"}, 0},  // names are matched exactly
        {{"COMSPEC=C:\\COMMAND.COM"}, 0},
        {{}, 0},
        {{"TAMBREL=I5", "XYZZYXYZZY=1", "TAMBREL=A240"}, 0},  // the first one without a port ends the search
        {{"TAMBREL=I5", "OTHER=A240"}, 0x240},  // the ten characters may reach into the next variable
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& v : c.vars) shown += v + ";";
        EXPECT_EQ(c.port, port_for(c.vars)) << shown;
    }
}

TEST(TambrelValue, WholeBlockIsScannedPastTheDoubleNul) {
    Image m;
    m.psp(SHELL, SHELL, SHELL_ENV);
    m.environment(SHELL_ENV, 16, {"PATH=C:\\"});
    const char late[] = "TAMBREL=A240";  // left behind after the variables' end
    std::memcpy(&m.bytes[SHELL_ENV * 16 + 100], late, sizeof late);
    EnvironmentBlock env;
    ASSERT_TRUE(locate_master_environment(m, SHELL, OWN, &env));
    uint16_t port = 0;
    EXPECT_TRUE(scan_tambrel(m, env, &port));
    EXPECT_EQ(0x240, port);
}

TEST(TambrelValue, NothingIsReadPastTheBlock) {
    Image m;
    m.psp(SHELL, SHELL, SHELL_ENV);
    m.environment(SHELL_ENV, 1, {});
    // "TAMBREL=A" ends the 16-byte block; the port digits lie beyond it.
    const char tail[] = "      TAMBREL=A240";
    std::memcpy(&m.bytes[SHELL_ENV * 16 + 1], tail, sizeof tail - 1);
    EnvironmentBlock env;
    ASSERT_TRUE(locate_master_environment(m, SHELL, OWN, &env));
    EXPECT_EQ(16, env.bytes);
    uint16_t port = 0;
    EXPECT_FALSE(scan_tambrel(m, env, &port));
}

// The shell's PSP and environment, the INT 2Eh vector either in the shell
// or in ROM, and our own PSP as the shell's child (through a second shell).
struct Machine : Image {
    explicit Machine(bool int2e_in_shell) {
        psp(SHELL, SHELL, SHELL_ENV);
        environment(SHELL_ENV, 16, {"TAMBREL=A240 I5 D1 T2"});
        psp(0x0500, SHELL, 0x0600);  // a secondary shell with its own copy
        environment(0x0600, 16, {"TAMBREL=A220 I5 D1 T2"});
        psp(OWN, 0x0500, OWN_ENV);
        environment(OWN_ENV, 16, {"TAMBREL=A220 I5 D1 T2"});
        int2e_segment = int2e_in_shell ? SHELL : ROM;
    }
    uint16_t int2e_segment;
};

TEST(MasterEnvironment, BothRoutesFindThePrimaryShell) {
    for (bool in_shell : {true, false}) {
        Machine m(in_shell);
        EnvironmentBlock env{};
        ASSERT_TRUE(locate_master_environment(m, m.int2e_segment, OWN, &env)) << in_shell;
        EXPECT_EQ(SHELL_ENV, env.segment) << in_shell;
        EXPECT_EQ(256, env.bytes) << in_shell;
    }
}

TEST(MasterEnvironment, VectorAtAPspWithoutAUsableEnvironment) {
    Machine m(true);
    m.psp(0x0700, 0x0700, 0x0720);  // no memory control block below 0720h
    EnvironmentBlock env{};
    ASSERT_TRUE(locate_master_environment(m, 0x0700, OWN, &env));
    EXPECT_EQ(SHELL_ENV, env.segment);
}

TEST(MasterEnvironment, ImplausibleBlocksAndBrokenChainsGiveNothing) {
    struct Case {
        const char* what;
        void (*spoil)(Machine&);
    } cases[] = {
        {"size 0", [](Machine& m) { m.put16(SHELL_ENV - 1, 3, 0); }},
        {"size above 32 KiB", [](Machine& m) { m.put16(SHELL_ENV - 1, 3, 0x0801); }},
        {"environment segment 0", [](Machine& m) { m.put16(SHELL, PSP_ENVIRONMENT, 0); }},
        {"parent link 0", [](Machine& m) { m.put16(0x0500, PSP_PARENT, 0); }},
        {"parent is no PSP", [](Machine& m) { m.put16(0x0500, PSP_PARENT, 0x0700); }},
        {"parent links in a circle", [](Machine& m) { m.put16(SHELL, PSP_PARENT, 0x0500); }},
    };
    for (const auto& c : cases) {
        Machine m(false);
        c.spoil(m);
        EnvironmentBlock env{};
        EXPECT_FALSE(locate_master_environment(m, ROM, OWN, &env)) << c.what;
    }
    Machine m(true);  // the route through INT 2Eh validates its block too
    m.put16(SHELL_ENV - 1, 3, 0);
    EnvironmentBlock env{};
    EXPECT_FALSE(locate_master_environment(m, SHELL, OWN, &env));
}

}  // namespace
