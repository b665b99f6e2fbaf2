#include "shell/ListePeriodeCloture.h"

#include "data/KvPgParams.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "shell/AccessManager.h"

#include <QtCore/QCoreApplication>

namespace {

// Bit 8 of a period right: the group may only read the exercise.
const char *const SqlPeriodes =
    "select p.id, p.NOM, P.DATEDEB, P.DATEFIN, P.ACTIF, P.CLOTURE,\r\n"
    "       coalesce(P.CLOTURE,false) or (d.value::integer & 8) <> 0 as LECTURESEULE\r\n"
    "from PERIODECLOTURES p\r\n"
    "join jsonb_each_text(:droits::jsonb) d on d.key::uuid = p.id\r\n"
    "order by p.DATEDEB\r\n";

TGridColumn *AjouterColonne(TKv7PgSqlGridView *AView, const char *AField, const QString &ACaption,
                            bool ACheckBox = false) {
    TGridColumn *c = AView->CreateColumn();
    c->SetName(AView->objectName() + QString::fromLatin1(AField));
    c->SetCaption(ACaption);
    if (ACheckBox)
        c->SetEditorKind(TGridEditorKind::CheckBox);
    return c;
}

} // namespace

TFrKvListePeriodeCloture::TFrKvListePeriodeCloture(QWidget *aOwner) : TFrBasekvSqlGrid(aOwner) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL(QString::fromLatin1(SqlPeriodes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    FitemKey = AjouterColonne(v, "ID", QStringLiteral("id"));
    FitemKey->SetVisible(false);
    FitemKey->SetVisibleForCustomization(false);
    AjouterColonne(v, "NOM", QStringLiteral("Exercice"));
    AjouterColonne(v, "DATEDEB", QStringLiteral("Période du"));
    AjouterColonne(v, "DATEFIN", QStringLiteral("Au"));
    AjouterColonne(v, "ACTIF", QStringLiteral("Actif ?"), true);
    AjouterColonne(v, "CLOTURE", QStringLiteral("Cloturé ?"), true);
    AjouterColonne(v, "LECTURESEULE", QStringLiteral("Lecture seule"), true);
    v->OptionsSelection().MultiSelect = false;
    v->OptionsChanged();
    // The rights are read again on every execution: a group edited meanwhile is taken at once.
    v->NeedParameter = [](QObject *, TKvPgParams &AParams) {
        AParams.ParamByName(QStringLiteral("droits"))->SetAsString(DroitsPeriodesJson());
    };
}

void TFrKvListePeriodeCloture::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    Actualiser(InfoParams()->Id());
}

void TFrKvListePeriodeCloture::Actualiser(const TGUID &AId) {
    ActualiseGrilleForce();
    FocaliserLigne(QStringLiteral("id"), AId);
}

void TFrKvListePeriodeCloture::BoutonOk() {
    int i = -1;
    if (GetIndexFocus(i) && i >= 0)
        InfoParams()->SetId(view()->GetGuidByColName(QStringLiteral("id"), i));
    TFrBasekvSqlGrid::BoutonOk();
}

TFoKvListePeriodeCloture::TFoKvListePeriodeCloture(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Choisir un exercice parmi la liste proposée"));
}

TFrBaseFicheClass TFoKvListePeriodeCloture::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListePeriodeCloture>();
}

bool ChoixExerciceUI(const TGUID &ACurrent, TGUID &AChosen) {
    bool confirme = false;
    TGUID choisi;
    Formes().execute(
        FormeClasseOf<TFoKvListePeriodeCloture>(), [&](TCustomInfoParams &p) { p.SetId(ACurrent); },
        [&](TCustomInfoParams &p) {
            confirme = true;
            choisi = p.Id();
        });
    AChosen = confirme && !choisi.IsEmpty() ? choisi : ACurrent;
    return confirme;
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{DA442C74-085C-445C-A71C-0D7A0521D078}", FormeClasseOf<TFoKvListePeriodeCloture>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>(), true);
});
} // namespace
