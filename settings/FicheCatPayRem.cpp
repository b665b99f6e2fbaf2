/*
 * Builds an edit page for one CATPAYREM row and hands the base class the SQL that reads and writes
 * it. The constructor creates the editors and binds each to its column through Lier, InitComponent
 * then supplies the four statements and the query behind the category name list. OuvrirAvant fills
 * that list, and a hook on the table gives an inserted row its default values. Control otherwise
 * stays with the base page, which owns the table all the editors share.
 */
#include "settings/FicheCatPayRem.h"

#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/Inscription.h"
#include "platform/editors/RadioGroup.h"
#include "platform/layout/LayoutControl.h"

// The two extra fields are copied when the source is of this type too; from another kind of
// parameters the base part alone is taken and catfact and sql keep their present values.
void TFicheCatPayRemInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (auto *p = dynamic_cast<const TFicheCatPayRemInfoParams *>(&info)) {
        catfact = p->catfact;
        sql = p->sql;
    }
}

namespace {
// A Yes/No column: "O" ticked, "N" not.
TKvCheckBox *CaseOuiNonRemise(const char *ACaption) {
    auto *c = new TKvCheckBox;
    c->SetValues(QStringLiteral("O"), QStringLiteral("N"));
    c->setText(QString::fromUtf8(ACaption));
    return c;
}
} // namespace

TFrKvFicheCatPayRem::TFrKvFicheCatPayRem(QWidget *aOwner)
    : TFrTaFicheReference(aOwner, InfoParamsClassOf<TFicheCatPayRemInfoParams>(), QStringLiteral("CatPayRem"),
                          QString(), QStringLiteral("CATEGORIE")) {
    Groupe()->SetShowCaption(false);
    FCategorie = new Tkv7MruEdit;
    FCategorie->SetMaxLength(45);
    Lier(FCategorie, "CATEGORIE", "Catégorie",
         "Nom de la catégorie modalité de paiement client article remise");
    FTypeRemise = new TKvRadioGroup(QStringLiteral("Type de remise"));
    // Kinds are stored from 1, not 0: the first caption stores TYPEX 1 and the sixth stores 6.
    for (int i = 0; i < TypesRemise().size(); ++i)
        FTypeRemise->AddItem(TypesRemise().at(i), i + 1);
    Lier(FTypeRemise, "TYPEX", nullptr, "Type de remise à appliquer sur l'article dans un document de vente");

    TLayoutGroup *application =
        Groupe()->AddGroup(QStringLiteral("grpApplication"), QStringLiteral("Application de la remise"));
    PlacerDans(application);
    FToutCli = CaseOuiNonRemise("Cette Catégorie concerne tous les clients");
    Lier(FToutCli, "TOUTCLI", nullptr, "Cocher cette case si la remise s'applique à tous les clients");
    FToutArt = CaseOuiNonRemise("Cette catégorie concerne tous les articles");
    Lier(FToutArt, "TOUTART", nullptr, "Cocher cette case si la remise s'applique à tous les articles");
    FRemise = new TKvCalcEdit;
    FRemise->SetDisplayFormat(QStringLiteral("#,0.00"));
    Lier(FRemise, "REMISE", "Remise", "Remise par défaut aplliquée si tous clients et tous articless");
    TLayoutGroup *verrouillage =
        Groupe()->AddGroup(QStringLiteral("grpVerrouillage"), QStringLiteral("Verrouillage"));
    PlacerDans(verrouillage);
    FVerrou = CaseOuiNonRemise("Verrouiilage des montants dans le document");
    Lier(FVerrou, "VERROU", nullptr, "Verrouillage des montants après application des remises");
    PlacerDans(nullptr);
    // Hooked in the constructor, so it is in place before InitComponent gives the table its SQL
    // and before a row can be inserted.
    Table().AfterInsert = [this](TDataSet *) { CatPayRemAfterInsert(); };
}

// The order is part of the stored data, since position plus one is the TYPEX saved. A new kind
// belongs at the end; one put in the middle would shift the meaning of the rows already stored.
const QStringList &TFrKvFicheCatPayRem::TypesRemise() {
    // As the users know them, blanks included.
    static const QStringList types = {QStringLiteral("Remise en % sur prix ht article"),
                                      QStringLiteral("Remise en valeur sur prix article"),
                                      QStringLiteral("Remise unitaire sur quantité article"),
                                      QStringLiteral(" Remise en % par palier sur quantité"),
                                      QStringLiteral("Remise en valeur par palier  sur quantité"),
                                      QStringLiteral("Remise unique par article en valeur")};
    return types;
}

void TFrKvFicheCatPayRem::InitComponent() {
    // The parameters carry the column names, so a column added to the page has to be added to the
    // select, the insert and the update alike. The key is not in the insert list: the database
    // makes it and RETURNING hands it back.
    FixerRequetes(
        QStringLiteral("SELECT id, CATEGORIE, REMISE, TOUTCLI, TOUTART, VERROU, TYPEX FROM CATPAYREM WHERE "
                       "id = :id"),
        QStringLiteral("INSERT INTO CATPAYREM (CATEGORIE, REMISE, TOUTCLI, TOUTART, VERROU, TYPEX) VALUES "
                       "(:CATEGORIE, :REMISE, :TOUTCLI, :TOUTART, :VERROU, :TYPEX) RETURNING id"),
        QStringLiteral("UPDATE CATPAYREM SET CATEGORIE = :CATEGORIE, REMISE = :REMISE, TOUTCLI = :TOUTCLI, "
                       "TOUTART = :TOUTART, VERROU = :VERROU, TYPEX = :TYPEX WHERE (id = :id)"),
        QStringLiteral("DELETE FROM CATPAYREM WHERE (id = :id)"));
    FCategorie->SetSql(
        QStringLiteral("SELECT DISTINCT categorie FROM CATPAYREM WHERE id IS NOT NULL ORDER BY categorie"));
}

// Runs the query set in InitComponent, which must therefore have come first.
void TFrKvFicheCatPayRem::OuvrirAvant() {
    FCategorie->RemplirListe();
}

// A new category starts as no discount, for all customers and all articles, of kind 1 and
// unlocked. The "O" and "N" written here must stay the values given to the check boxes in
// CaseOuiNonRemise, or the boxes would not match the row.
void TFrKvFicheCatPayRem::CatPayRemAfterInsert() {
    AvecDataChg([this] {
        TKvPgDataSet &t = Table();
        t.FieldByName(QStringLiteral("REMISE"))->SetAsFloat(0);
        t.FieldByName(QStringLiteral("TOUTCLI"))->SetAsString(QStringLiteral("O"));
        t.FieldByName(QStringLiteral("TOUTART"))->SetAsString(QStringLiteral("O"));
        t.FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(1);
        t.FieldByName(QStringLiteral("VERROU"))->SetAsString(QStringLiteral("N"));
    });
}

namespace {
// Constructed during static initialisation, so the page is tied to TSD_REMISEART without a call
// from elsewhere in this file.
const TInscription gInscriptionCatPayRem([] {
    InscrirePage(PageClasseOf<TFrKvFicheCatPayRem>(), TSD_REMISEART);
});
} // namespace
