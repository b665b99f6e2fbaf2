#include "settings/FicheCloturePeriode.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "shell/ActionsRegistry.h"

#include <QtWidgets/QPushButton>

TFrkVFicheCloturePeriode::TFrkVFicheCloturePeriode(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCloturePeriodeInfoParams>()), FSrc(&FCloturePeriode) {
    FCloturePeriode.SetName(QStringLiteral("CloturePeriode"));
    FCloturePeriode.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrkVFicheCloturePeriode::~TFrkVFicheCloturePeriode() {
    for (TCustomEdit *e :
         std::initializer_list<TCustomEdit *>{FExercice, FDateDeb, FDateFin, FActif, FCloture})
        e->SetDataBinding(nullptr, QString());
}

void TFrkVFicheCloturePeriode::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpExercice"), QStringLiteral("Exercice"));
    fiche->SetShowCaption(false);
    auto ajouter = [&](TCustomEdit *AEdit, QWidget *AWidget, const char *ANom, const char *AChamp,
                       const char *ACaption, const char *AHint) {
        AWidget->setObjectName(QLatin1String(ANom));
        AWidget->setToolTip(QString::fromUtf8(AHint));
        AEdit->SetDataBinding(&FSrc, QLatin1String(AChamp));
        return fiche->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AWidget,
                              QString::fromUtf8(ACaption));
    };
    FExercice = new Tkv7MruEdit;
    FExercice->SetMaxLength(80);
    ajouter(FExercice, FExercice, "Exercice", "nom", "Exercice", "Nom de l'exercice");
    TLayoutGroup *periode = fiche->AddLigne(QStringLiteral("grpPeriode"));
    auto date = [&](TKvDateTimeEdit *&AEdit, const char *ANom, const char *AChamp, const char *ACaption,
                    const char *AHint) {
        AEdit = new TKvDateTimeEdit;
        AEdit->setSpecialValueText(QStringLiteral("Pas de limite"));
        AEdit->setObjectName(QLatin1String(ANom));
        AEdit->setToolTip(QString::fromUtf8(AHint));
        AEdit->SetDataBinding(&FSrc, QLatin1String(AChamp));
        periode->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AEdit, QString::fromUtf8(ACaption));
    };
    date(FDateDeb, "DateDeb", "datedeb", "Période du", "Date début de l'exercice");
    date(FDateFin, "DateFin", "datefin", "Au", "Date fin de l'exercice");
    FActif = new TKvCheckBox;
    FActif->setText(QStringLiteral("Actif"));
    ajouter(FActif, FActif, "Actif", "actif", "Actif", "Est ce que c'est l'exercice en cours d'utilisation")
        ->SetShowCaption(false);
    FCloture = new TKvCheckBox;
    FCloture->setText(QStringLiteral("Clôturé"));
    ajouter(FCloture, FCloture, "Cloture", "cloture", "Clôturé", "Exrercice clôturé")->SetShowCaption(false);
    FBtCloture = new QPushButton(QStringLiteral("Cloturer cet exercice et ouvrir un nouveau"));
    FBtCloture->setObjectName(QStringLiteral("btcloture"));
    FBtCloture->setToolTip(QStringLiteral("Cloturer cet exercice et ouvrir un nouveau"));
    QObject::connect(FBtCloture, &QPushButton::clicked, this,
                     [this] { TraiterAction([this] { btclotureClick(); }); });
    FItmCloture = fiche->AddItem(QStringLiteral("itmbtcloture"), FBtCloture);
    FItmCloture->SetShowCaption(false);
    FItmCloture->SetAlignHorz(ahLeft);
}

void TFrkVFicheCloturePeriode::InitComponent() {
    FCloturePeriode.SetDatabase(GetFactDatabase());
    FCloturePeriode.SetSQL(QStringLiteral(
        "SELECT id, nom, datedeb, datefin, actif, cloture\r\nFROM periodeclotures\r\nWHERE id = :id\r\n"));
    FCloturePeriode.SetSQLInsert(
        QStringLiteral("INSERT INTO periodeclotures (nom, datedeb, datefin, actif, cloture)\r\nVALUES (:nom, "
                       ":datedeb, :datefin, :actif, :cloture)\r\nRETURNING id\r\n"));
    FCloturePeriode.SetSQLUpdate(
        QStringLiteral("UPDATE periodeclotures SET\r\n  nom = :nom,\r\n  datedeb = :datedeb,\r\n  datefin = "
                       ":datefin,\r\n  actif = :actif,\r\n  cloture = :cloture\r\nWHERE id = :id\r\n"));
    FCloturePeriode.SetSQLDelete(QStringLiteral("DELETE FROM periodeclotures WHERE id = :id\r\n"));
    // The list is read again whenever it opens while the editor has the focus.
    FExercice->SetSql(QStringLiteral("SELECT nom FROM periodeclotures ORDER BY nom"));
}

void TFrkVFicheCloturePeriode::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

void TFrkVFicheCloturePeriode::Actualiser(const TGUID &AId) {
    const TDataChgGuard g(CompteurDataChg());
    FCloturePeriode.Close();
    const TGUID id = !AId.IsEmpty() ? AId : InfoParams()->Id();
    // The empty GUID binds as NULL: no row is read, and the new exercise follows.
    FCloturePeriode.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    FCloturePeriode.Open();
    if (id.IsEmpty())
        FCloturePeriode.Append();
    SetModifiedByUser(false);
    const TField *actif = FCloturePeriode.FieldByName(QStringLiteral("actif"));
    FItmCloture->SetVisible(!actif->IsNull() && actif->AsBoolean());
}

bool TFrkVFicheCloturePeriode::BoutonClotureMontre() const {
    return FItmCloture->Visible();
}

void TFrkVFicheCloturePeriode::ExercicePropertiesInitPopup() {
    if (FExercice->hasFocus())
        FExercice->RemplirListe();
}

void TFrkVFicheCloturePeriode::btclotureClick() {
    RegistreActions().Executer(QStringLiteral("exercice.cloture"));
}

QString TFrkVFicheCloturePeriode::GetTitleNode() {
    return FCloturePeriode.Active() ? FCloturePeriode.FieldByName(QStringLiteral("nom"))->AsString()
                                    : QString();
}

namespace {
const TInscription gInscriptionCloturePeriode([] {
    InscrirePage(PageClasseOf<TFrkVFicheCloturePeriode>(), TSD_EXERCICE);
});
} // namespace
