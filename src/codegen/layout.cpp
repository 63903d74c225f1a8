// Block order of generated functions. The generators append blocks as they create them, so a loop's
// body lands after its exit block and every run-time check puts its failure block between the check
// and the code that goes on; the -O0 backend keeps that order and pays a jump for each such seam.
// Nothing here changes what a function does: only the order of its blocks, and blocks that hold a
// lone unconditional branch are bypassed.
#include "codegen/layout.h"

#include <llvm/ADT/DenseSet.h>
#include <llvm/IR/BasicBlock.h>
#include <llvm/IR/Function.h>
#include <llvm/IR/Instructions.h>

#include <vector>

namespace плома {

namespace {

bool холодный(const llvm::BasicBlock* блок) { return llvm::isa<llvm::UnreachableInst>(блок->getTerminator()); }

// A block that is nothing but `br X` is replaced by X wherever it is a target. A target with φ-nodes
// would need its incoming blocks rewritten, so such blocks stay.
void убрать_переходные(llvm::Function& функция) {
    std::vector<llvm::BasicBlock*> переходные;
    for (llvm::BasicBlock& блок : функция) {
        if (&блок == &функция.getEntryBlock() || блок.size() != 1) continue;
        const auto* переход = llvm::dyn_cast<llvm::BranchInst>(блок.getTerminator());
        if (!переход || переход->isConditional()) continue;
        llvm::BasicBlock* цель = переход->getSuccessor(0);
        if (цель == &блок || llvm::isa<llvm::PHINode>(цель->front())) continue;
        переходные.push_back(&блок);
    }
    for (llvm::BasicBlock* блок : переходные) {
        // A chain of forwarding blocks: follow it to its end (a cycle of them is left alone).
        llvm::BasicBlock* цель = блок->getTerminator()->getSuccessor(0);
        for (int шаг = 0; цель->size() == 1 && шаг < 64; ++шаг) {
            const auto* дальше = llvm::dyn_cast<llvm::BranchInst>(цель->getTerminator());
            if (!дальше || дальше->isConditional() || дальше->getSuccessor(0) == цель ||
                llvm::isa<llvm::PHINode>(дальше->getSuccessor(0)->front()))
                break;
            цель = дальше->getSuccessor(0);
        }
        if (цель == блок) continue;
        блок->replaceAllUsesWith(цель);
    }
    for (llvm::BasicBlock* блок : переходные)
        if (блок->use_empty()) блок->eraseFromParent();
}

// Chains from the entry: after a block comes its unconditional successor, or for a conditional
// branch the first successor that is not a failure block; the other successor waits on a stack.
void упорядочить(llvm::Function& функция) {
    std::vector<llvm::BasicBlock*> порядок;
    llvm::DenseSet<llvm::BasicBlock*> размещён;
    std::vector<llvm::BasicBlock*> ждут{&функция.getEntryBlock()};
    while (!ждут.empty()) {
        llvm::BasicBlock* блок = ждут.back();
        ждут.pop_back();
        while (блок && !размещён.contains(блок) && !холодный(блок)) {
            размещён.insert(блок);
            порядок.push_back(блок);
            llvm::Instruction* конец = блок->getTerminator();
            const unsigned преемников = конец->getNumSuccessors();
            llvm::BasicBlock* следующий = nullptr;
            for (unsigned i = 0; i < преемников; ++i) {
                llvm::BasicBlock* преемник = конец->getSuccessor(i);
                if (!следующий && !холодный(преемник) && !размещён.contains(преемник)) следующий = преемник;
            }
            for (unsigned i = преемников; i-- > 0;)
                if (конец->getSuccessor(i) != следующий) ждут.push_back(конец->getSuccessor(i));
            блок = следующий;
        }
    }
    // Blocks no chain reached (failure blocks, blocks after a terminator) keep their relative order.
    for (llvm::BasicBlock& блок : функция)
        if (!размещён.contains(&блок) && !холодный(&блок)) порядок.push_back(&блок);
    for (llvm::BasicBlock& блок : функция)
        if (!размещён.contains(&блок) && холодный(&блок)) порядок.push_back(&блок);
    for (std::size_t i = 1; i < порядок.size(); ++i) порядок[i]->moveAfter(порядок[i - 1]);
}

}  // namespace

void упорядочить_блоки(llvm::Module& модуль) {
    for (llvm::Function& функция : модуль) {
        if (функция.isDeclaration()) continue;
        убрать_переходные(функция);
        упорядочить(функция);
    }
}

}  // namespace плома
