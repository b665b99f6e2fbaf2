#include "documents/CheckValidationDocArt.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataSet.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/CatFactureInfo.h"
#include "platform/prompts/Prompts.h"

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
    FStringErreur = QStringLiteral("Document vide (aucun ") + FNomLignes + QLatin1Char(')');
    if (ds->RecordCount() == 0 && Corriger())
        return false;

    // The first line that fails ATest becomes the current one, so that the focused column is on it.
    auto premiere = [&](const std::function<bool()> &ATest) {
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

    // 2. Stock below zero, in the unit the quantities are typed in; never passed over.
    if (cat && cat->SupportVerifiStock(FmodListfact->TypeListfact())) {
        const int carton = int(FDoc->InfoParams()->Flgcarton());
        auto unites = [](double n) { return n == 0 ? 1.0 : n; };
        const bool negatif = premiere([&] {
            if (!stockable() || !sortie())
                return false;
            double stock = nombre("stockmag");
            if (carton == 1)
                stock *= unites(nombre("qutcarton"));
            else if (carton == 2)
                stock *= unites(nombre("qutsachet"));
            else if (carton == 3)
                stock *= unites(nombre("qutpalette"));
            return stock - nombre("quantite") < 0;
        });
        if (negatif) {
            FStringErreur = QStringLiteral("Erreur stock négative");
            Prompts::ShowError(FStringErreur);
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

std::unique_ptr<TCheckValidationDoc> TFrBaseDocArt::CreerValidation() {
    return std::make_unique<TCheckValidationDocArt>(this, modListfact());
}
