// The machine generated code is for: the host, or an x86 triple given on the command line. It is
// chosen before code generation starts, so the module carries the machine's triple and data layout
// from its creation and every size computed while building IR is the machine's own.
#pragma once

#include <llvm/Target/TargetMachine.h>

#include <memory>
#include <optional>
#include <string>

namespace плома {

struct ЦельСборки {
    std::string тройка;
    // Absent when the triple cannot be built for; `отказ` then holds the message that the object-file
    // step reports (after the IR has been generated and written, as for any other triple).
    std::unique_ptr<llvm::TargetMachine> машина;
    std::optional<std::string> отказ;
};

// Without a triple: the host's triple, CPU and features. With one: only x86 and x86-64 triples,
// CPU "generic". No optimisation; ELF objects are position independent, so they link into the
// default PIE executable.
ЦельСборки выбрать_цель(const std::optional<std::string>& тройка);

}  // namespace плома
