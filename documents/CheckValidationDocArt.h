#pragma once
// TCheckValidationDocArt: the checks of an article document's lines before it is saved, after the
// document-level checks of its base. The document must have lines, an outgoing document may not
// take a store's stock below zero unless negative stock is allowed, and, when the category asks
// for checks, no line may have a zero quantity or price and a sales invoice may not sell at or
// below cost. Each failure but the stock asks whether to correct (OK stops the save and focuses
// the grid's column) or to go on (Ignore).

#include "framework/documents/CheckValidationDoc.h"
#include "platform/Guid.h"

#include <map>

class TFrBaseDocArt;
class TKvModuleListFacture;
class Tkv7GridLFColumnn;
class Tkv7ListfactureView;

class TCheckValidationDocArt : public TCheckValidationDoc {
public:
    TCheckValidationDocArt(TFrBaseDocArt *ADoc, TKvModuleListFacture *AmodListfact);

    bool CheckErrorBeforeSaveDoc() override;
    virtual bool VerifierLignes();

protected:
    // The question after a failed check: true when the user chose to correct.
    bool Corriger() const;
    // The grid showing the lines being checked.
    virtual Tkv7ListfactureView *VueLignes() const;
    // The line grid's column focused on the current line, the grid focused when it can be.
    void FocusColonne(Tkv7GridLFColumnn *AColonne);
    TFrBaseDocArt *DocArt() const;
    // By article, what the source documents pasted into this one (delivery notes) already took
    // out of the stock: those goods are not checked a second time.
    std::map<TGUID, double> QuantitesSortiesParSources() const;

    TKvModuleListFacture *FmodListfact; // not owned
    QString FNomLignes;
};
