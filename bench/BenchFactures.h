#pragma once
// What the benches that save invoices through their editor share: the session a document window
// needs on a bench dossier, and a new invoice typed in the window and saved, the save alone timed.

#include "bench/BenchSupport.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataSet.h"
#include "data/KvSession.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"

#include <QtCore/QCoreApplication>
#include <cstdio>
#include <memory>
#include <vector>

// The session of a user of the dossier ADb with every right, in exercise APeriode, for as long as
// it lives: the document windows read the dossier through ADb.
class TSessionFactures {
public:
    TSessionFactures(TKvPgDataBase &ADb, const TGUID &APeriode, bool AStockNegatif) {
        TKvPgDataBase *db = &ADb;
        DatabaseAccessor = [db](bool AFact) { return AFact ? db : nullptr; };
        GetRegistry()->LoadFromDatabase();
        InfoUserDossier()->SetIDUser(TGUID::New());
        InfoUserDossier()->InfoUser().FAutoriStockNeg = AStockNegatif;
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = APeriode;
        SessionRights::SetGroup(std::make_shared<FakeGroup>());
        TInfoParamsSession session;
        session.CodePeriode = [APeriode] { return APeriode; };
        session.ExerciceCloture = [](const TGUID &) { return false; };
        SetInfoParamsSession(session);
    }
    ~TSessionFactures() {
        ClearInfoParamsSession();
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        DatabaseAccessor = nullptr;
    }
    TSessionFactures(const TSessionFactures &) = delete;
    TSessionFactures &operator=(const TSessionFactures &) = delete;

private:
    TScriptedPrompts FPrompts; // any question the editor asks stops the bench with its text
};

// A new invoice typed in its editor window, not saved yet.
struct TFactureSaisie {
    std::unique_ptr<TDocInfoParams> Params;
    std::unique_ptr<TFoBase> Fenetre;
    TFrBaseDocArt *Cadre = nullptr;
    int Lignes = 0; // the lines the window holds
};

// A new invoice of category ACat in store AMag typed in its editor window, one line an article of
// AArticles (quantity 1 + i % 7, the i-th line from 0). The document is dated ADate when given,
// else the server's date at its save.
inline TFactureSaisie SaisirFacture(const TGUID &ACat, const TGUID &APeriode, const TGUID &AMag,
                                    const std::vector<TGUID> &AArticles, TDateTime ADate = 0) {
    TFactureSaisie s;
    s.Params = std::make_unique<TDocInfoParams>();
    s.Params->ChangeCat(ACat);
    s.Params->SetCodePeriode(APeriode);
    s.Params->Setmag(AMag);
    s.Params->SetDateDocImpose(ADate);
    s.Fenetre.reset(
        TFoBase::Create<TFoKvDocArt>(nullptr, s.Params.get(), false, InfoParamsClassOf<TDocInfoParams>()));
    QCoreApplication::processEvents();
    s.Cadre = static_cast<TFoKvDocArt *>(s.Fenetre.get())->Frame();
    TKvPgDataSet &ds = *s.Cadre->modListfact()->listfacture();
    if (ds.State() == dsInsert)
        ds.Cancel();
    for (size_t i = 0; i < AArticles.size(); ++i) {
        s.Cadre->modListfact()->InsertOrUpdateArt(AArticles[i], TGUID(), TGUID(), double(1 + i % 7), true,
                                                  false);
        if (ds.State() != dsBrowse)
            ds.Post();
    }
    s.Lignes = ds.RecordCount();
    return s;
}

// Saves the typed invoice AFacture in its one transaction, the save alone timed into ATemps.
// False when the editor refused it (said on stderr); ADoc is the saved document.
inline bool SauverFacture(TFactureSaisie &AFacture, Timing &ATemps, TGUID &ADoc) {
    bool ok = false;
    Chronometrer(ATemps, [&] { ok = AFacture.Cadre->SauverFiche(); });
    if (!ok) {
        std::fprintf(stderr, "the editor refused the save\n");
        return false;
    }
    ADoc = AFacture.Cadre->InfoParams()->Id();
    return true;
}
