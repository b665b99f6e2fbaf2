/*
 * Keeps one process-wide hint object, never deleted here, and falls back to a static do-nothing
 * one so callers need no null test.
 */
#include "framework/IndiceCompte.h"

namespace {
IIndiceCompte *gInstallee = nullptr;
} // namespace

void IIndiceCompte::Brancher(const QList<TGridColumn *> &) {}

IIndiceCompte *InstallerIndiceCompte(IIndiceCompte *AInterface) {
    IIndiceCompte *avant = gInstallee;
    gInstallee = AInterface;
    return avant;
}

IIndiceCompte &IndiceCompte() {
    static IIndiceCompte sansCompta;
    return gInstallee ? *gInstallee : sansCompta;
}
