/*
 * Checks the lines of an article document just before its save: an empty document, stock below
 * zero, then zero quantity, zero price and missing margin. CheckErrorBeforeSaveDoc lets the base
 * class check the document first and then calls VerifierLignes, whose false answer stops the save.
 * A stock shortage leaves the user no choice, while the other failures go through Corriger, which
 * takes its text from FStringErreur, so that member has to be set beforehand.
 * QuantitesSortiesParSources tells the stock check which goods linked documents already took out.
 */
#include "documents/CheckValidationDocArt.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/FormatFloat.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QStringList>
#include <algorithm>

namespace {

// A stock figure or a quantity as the message shows it: no trailing zeros.
QString NombreTexte(double v) {
    return FormatFloat(QStringLiteral("0.####"), v);
}

} // namespace

TCheckValidationDocArt::TCheckValidationDocArt(TFrBaseDocArt *ADoc, TKvModuleListFacture *AmodListfact)
    : TCheckValidationDoc(ADoc), FmodListfact(AmodListfact), FNomLignes(QStringLiteral("articles")) {}

TFrBaseDocArt *TCheckValidationDocArt::DocArt() const {
    return static_cast<TFrBaseDocArt *>(FDoc);
}

bool TCheckValidationDocArt::CheckErrorBeforeSaveDoc() {
    if (!TCheckValidationDoc::CheckErrorBeforeSaveDoc())
        return false;
    return VerifierLignes();
}

// FStringErreur must already hold the message of the failed check. Any result other than OK counts
// as going on, so the caller then falls through to its next check.
bool TCheckValidationDocArt::Corriger() const {
    return Prompts::Confirm(FStringErreur + QStringLiteral("\rVoulez-vous Corriger ?"), pbOK | pbIgnore) ==
           TPromptResult::OK;
}

Tkv7ListfactureView *TCheckValidationDocArt::VueLignes() const {
    return DocArt()->view();
}

void TCheckValidationDocArt::FocusColonne(Tkv7GridLFColumnn *AColonne) {
    Tkv7ListfactureView *vue = VueLignes();
    if (!vue || !AColonne)
        return;
    vue->SetFocusedColumn(AColonne->Column());
    if (vue->isVisible() && vue->isEnabled())
        vue->setFocus();
}

bool TCheckValidationDocArt::VerifierLignes() {
    TKvPgDataSet *ds = FmodListfact->listfacture();
    const TCategorieFacture *cat = FmodListfact->CatInfo();
    Tkv7ListfactureView *vue = VueLignes();

    // 1. A document without lines.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    // The text is set even when there are lines, since Corriger is only reached when the count is
    // zero. The line being typed was posted just above, so it is counted and checked too.
    FStringErreur = QStringLiteral("Document vide (aucun ") + FNomLignes + QLatin1Char(')');
    if (ds->RecordCount() == 0 && Corriger())
        return false;

    // The first line that fails ATest becomes the current one, so that the focused column is on it.
    auto premiere = [&](const std::function<bool()> &ATest) {
        // ATest answers true for a line at fault, so a true result means a failure was found. The
        // row number is noted during the scan and set again after it, whatever row the scan ends
        // on.
        int ligne = 0;
        const bool trouve = FmodListfact->ScanRecordsExit([&] {
            if (!ATest())
                return false;
            ligne = ds->RecNo();
            return true;
        });
        if (trouve)
            ds->SetRecNo(ligne);
        return trouve;
    };
    auto nombre = [ds](const char *ANom) { return ds->FieldByName(QLatin1String(ANom))->AsFloat(); };
    TMetadataRegistry *registre = GetRegistry();
    auto stockable = [&] {
        return registre->IsTypeArtStockable(ds->FieldByName(QStringLiteral("typeart"))->AsInteger());
    };
    auto sortie = [&] {
        return cat && cat->IsDocSortie(ds->FieldByName(QStringLiteral("typex"))->AsInteger());
    };

    // 2. Stock below zero, in the unit the quantities are typed in; never passed over. The stock
    // figures are read again first, unless the save's totals just read them: goods received or
    // sold elsewhere since the lines were read count. Every line short of stock is named, so that
    // the user knows what to correct. A session that may go below zero reads nothing for it.
    if (cat && cat->SupportVerifiStock(FmodListfact->TypeListfact())) {
        if (!DocArt() || !DocArt()->StocksLusCePassage())
            FmodListfact->calculStocksVert();
        std::map<TGUID, double> dejaSorti = QuantitesSortiesParSources();
        const int carton = int(FDoc->InfoParams()->Flgcarton());
        // A factor left at zero counts as 1; multiplying by zero would wipe out the stock and
        // report lines that are covered. A stock of 2 with a factor of 12 becomes 24.
        auto unites = [](double n) { return n == 0 ? 1.0 : n; };
        QStringList manques;
        int premiereLigne = 0;
        FmodListfact->ScanRecords([&] {
            if (!stockable() || !sortie())
                return;
            double stock = nombre("stockmag");
            if (carton == 1)
                stock *= unites(nombre("qutcarton"));
            else if (carton == 2)
                stock *= unites(nombre("qutsachet"));
            else if (carton == 3)
                stock *= unites(nombre("qutpalette"));
            double quantite = nombre("quantite");
            // Goods a delivery note of this document already took out are not taken out again.
            if (auto it = dejaSorti.find(ds->FieldByName(QStringLiteral("codeart_id"))->AsGuid());
                it != dejaSorti.end() && quantite > 0) {
                // The cover is used up line by line. With 10 already delivered and two lines of 6
                // and 7, the first is fully covered and leaves 4, so only 3 of the second are
                // compared with the stock.
                const double couvert = std::min(quantite, it->second);
                it->second -= couvert;
                quantite -= couvert;
            }
            if (stock - quantite >= 0)
                return;
            if (premiereLigne == 0)
                premiereLigne = ds->RecNo();
            // The quantity shown is the line's full one, not the rest left after the cover. The
            // four texts go into one arg call, so a percent sign in a designation is not taken for
            // a placeholder.
            manques << QStringLiteral("Ligne %1 : %2 %3 (stock %4, quantité %5)")
                           .arg(ds->RecNo())
                           .arg(ds->FieldByName(QStringLiteral("codearticle"))->AsString(),
                                ds->FieldByName(QStringLiteral("designation"))->AsString(),
                                NombreTexte(stock), NombreTexte(nombre("quantite")));
        });
        if (!manques.isEmpty()) {
            ds->SetRecNo(premiereLigne);
            FStringErreur = QStringLiteral("Erreur stock négative");
            Prompts::ShowError(FStringErreur + QStringLiteral("\r\n") + manques.join(QStringLiteral("\r\n")));
            FocusColonne(vue ? vue->FColQuantite : nullptr);
            return false;
        }
    }

    // 3. The optional checks.
    if (!FFlgCheck)
        return true;
    if (AvecControleQuantite() && premiere([&] { return nombre("quantite") == 0; })) {
        FStringErreur = QStringLiteral("Quantité nulle");
        if (Corriger()) {
            FocusColonne(vue ? vue->FColQuantite : nullptr);
            return false;
        }
    }
    const bool import = cat && cat->Typex() == 5;
    if (AvecControlePrix() && premiere([&] { return nombre(import ? "puadevise" : "prixuht") == 0; })) {
        FStringErreur = QStringLiteral("Prix nul");
        if (Corriger()) {
            FocusColonne(vue ? vue->FColPrix : nullptr);
            return false;
        }
    }
    // Selling exactly at cost fails too: a prixuht of 100 against a cump of 100 gives 0. Lines
    // with a negative quantity are left out.
    if (AvecControleMarge() && premiere([&] {
            return stockable() && sortie() && nombre("quantite") > 0 &&
                   nombre("prixuht") - nombre("cump") <= 0;
        })) {
        FStringErreur = QStringLiteral("Marge négative ou nulle");
        if (Corriger()) {
            FocusColonne(vue ? vue->FColPrix : nullptr);
            return false;
        }
    }
    return true;
}

std::map<TGUID, double> TCheckValidationDocArt::QuantitesSortiesParSources() const {
    std::map<TGUID, double> r;
    TKvModuleFacture *modFact = FmodListfact->modFact;
    const TCategorieFacture *cat = FmodListfact->CatInfo();
    if (!modFact || !cat)
        return r;
    TKvPgDataSet *liens = modFact->lienfactColle();
    if (!liens || !liens->Active() || liens->IsEmpty())
        return r;
    // Several link rows can name the same source document; keeping each id once stops its goods
    // from being added twice to the cover.
    QList<TGUID> sources;
    liens->ScanRecords([&] {
        const TGUID g = liens->AsUuid(QStringLiteral("codefactcopie_id"));
        if (!g.IsEmpty() && !sources.contains(g))
            sources << g;
    });
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select f.typex, l.codeart_id, sum(l.quantite) from facture f\r\n"
                       "join listfacture l on l.codefact_id = f.id and l.datesuppression is null\r\n"
                       "where f.id = :doc and f.datesuppression is null and l.codeart_id is not null\r\n"
                       "group by f.typex, l.codeart_id"),
        true);
    for (const TGUID &doc : sources) {
        q->ParamByName(QStringLiteral("doc"))->SetAsGuid(doc);
        q->Execute();
        for (int row = 0; row < q->RecordCount(); ++row) {
            q->SetCurrentRecord(row);
            // Only a source that itself took the goods out of the store (a delivery note).
            if (cat->IsDocSortie(q->AsInt32(0)))
                r[q->AsUuid(1)] += q->AsFloat64(2);
        }
    }
    return r;
}

// The checker keeps plain pointers to this frame and its line module, so it must not outlive them.
std::unique_ptr<TCheckValidationDoc> TFrBaseDocArt::CreerValidation() {
    return std::make_unique<TCheckValidationDocArt>(this, modListfact());
}
