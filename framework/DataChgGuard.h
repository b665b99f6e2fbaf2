#pragma once
// Brackets a programmatic change of controls: while a guard lives its counter is raised, so the
// change handlers that react to the user only (those that test the counter, flgDataChg) let the
// change pass. Guards nest; the counter never goes below zero, so a stray lowering inside the
// block cannot leave it negative once the block ends.
//
//   { const TDataChgGuard garde(flgDataChg); combo->setCurrentIndex(i); }

class TDataChgGuard {
public:
    explicit TDataChgGuard(int &ACompteur) : FCompteur(ACompteur) { ++FCompteur; }
    ~TDataChgGuard() {
        if (FCompteur > 0)
            --FCompteur;
    }
    TDataChgGuard(const TDataChgGuard &) = delete;
    TDataChgGuard &operator=(const TDataChgGuard &) = delete;

private:
    int &FCompteur;
};
