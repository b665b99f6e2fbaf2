#include "settings/FicheCatTVA.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"

TFrKvFicheCatTVA::TFrKvFicheCatTVA(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatTVAInfoParams>()), FSrc(&Fcattva) {
    Fcattva.SetName(QStringLiteral("cattva"));
    Fcattva.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFicheCatTVA::~TFrKvFicheCatTVA() = default;

void TFrKvFicheCatTVA::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpCatTva"), QStringLiteral("Catégorie TVA"));
    auto lier = [&](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp, const char *ACaption,
                    const char *AHint) {
        AWidget->setObjectName(QLatin1String(AChamp));
        if (AHint)
            AWidget->setToolTip(QString::fromUtf8(AHint));
        AEdit->SetDataBinding(&FSrc, QLatin1String(AChamp));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(AChamp), AWidget, QString::fromUtf8(ACaption));
    };
    FCategorie = new Tkv7MruEdit;
    FCategorie->SetMaxLength(80);
    lier(FCategorie, FCategorie, "CATEGORIE", "Catégorie", "Nom de la catégorie");
    FTva = new TKvCalcEdit;
    // The rate is stored in percent (19 for 19 %); the format only adds the sign.
    FTva->SetDisplayFormat(QStringLiteral("#,0.00##%"));
    lier(FTva, FTva, "TVA", "Taux Tva", "Taux de tva en %");
    FObservation = new TKvMemo;
    lier(FObservation, FObservation, "OBSERVATION", "Observation", nullptr);
    FFlag = new Tkv7MruEdit;
    FFlag->SetMaxLength(20);
    lier(FFlag, FFlag, "FLAG", "Ident", "Identité");
    FCpNumero = new Tkv7DBPopupEditComptable;
    FCpNumero->setMaxLength(50);
    lier(FCpNumero, FCpNumero, "CPNUMERO", "Compta comptee",
         "Numéro du code comptable associé à cette catégorie");
}

void TFrKvFicheCatTVA::InitComponent() {
    Fcattva.SetDatabase(GetFactDatabase());
    Fcattva.SetSQL(QStringLiteral(
        "SELECT id, CATEGORIE, OBSERVATION, TVA, FLAG, CPNUMERO\r\nFROM CATTVA\r\nWHERE id = :id"));
    Fcattva.SetSQLInsert(QStringLiteral(
        "INSERT INTO CATTVA (iduser_id, CATEGORIE, OBSERVATION, TVA, FLAG, CPNUMERO)\r\nVALUES "
        "(COALESCE(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::UUID), :CATEGORIE, "
        ":OBSERVATION, :TVA, :FLAG, :CPNUMERO)\r\nRETURNING id"));
    Fcattva.SetSQLUpdate(QStringLiteral("UPDATE CATTVA SET\r\n  CATEGORIE = :CATEGORIE,\r\n  OBSERVATION = "
                                        ":OBSERVATION,\r\n  TVA = :TVA,\r\n  FLAG = :FLAG,\r\n  CPNUMERO = "
                                        ":CPNUMERO\r\nWHERE (id = :id)"));
    Fcattva.SetSQLDelete(QStringLiteral("DELETE FROM CATTVA WHERE (id = :id)"));
    FCpNumero->Properties().SetDatabase(GetFactDatabase());
    FCategorie->SetSql(
        QStringLiteral("SELECT categorie FROM cattva WHERE id IS NOT NULL ORDER BY categorie"));
    FFlag->SetSql(QStringLiteral(
        "SELECT DISTINCT flag FROM cattva WHERE flag IS NOT NULL AND flag <> '' ORDER BY flag"));
}

void TFrKvFicheCatTVA::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

void TFrKvFicheCatTVA::Actualiser(const TGUID &AId) {
    struct TFinChargementTva {
        TFrKvFicheCatTVA *f;
        ~TFinChargementTva() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    Fcattva.Close();
    FCategorie->RemplirListe();
    FFlag->RemplirListe();
    const TGUID id = AId.IsEmpty() ? InfoParams()->Id() : AId;
    // The empty GUID binds as NULL: the statement reads no row, and a new record follows.
    Fcattva.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    Fcattva.Open();
    if (id.IsEmpty())
        Fcattva.Append();
}

QString TFrKvFicheCatTVA::GetTitleNode() {
    return Fcattva.Active() ? Fcattva.FieldByName(QStringLiteral("CATEGORIE"))->AsString() : QString();
}

namespace {
const TInscription gInscriptionCatTva([] { InscrirePage(PageClasseOf<TFrKvFicheCatTVA>(), TSD_CATTVA); });
} // namespace
