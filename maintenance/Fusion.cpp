/*
 * Merges one article or third party into another through a frame that serves both modes. The
 * Articles parameter selects one of two constant sets of statements and captions, and CreateFrame
 * loads it into controls that the constructor left without any query. Choosing the replaced
 * element records its GUID and its kind, and the pop-up of the kept element is then filtered by
 * both. BoutonOk works on those two recorded GUIDs, asks for confirmation and runs the merge as a
 * single SQL call. FInfo->flgError carries the outcome: it is raised first and lowered only after
 * the statement has run.
 */
#include "maintenance/Fusion.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/PromptDialog.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/WaitCursor.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QLineEdit>

#include <typeinfo>

namespace {

// The statements of one mode: the pop-ups (the kept element among those of the replaced one's
// kind, never itself), the description of a chosen element and the merge.
struct TModeFusion {
    // Runs without parameters. Its aliases, like those of Nouveau, have to match the field names
    // set in ChoixFusion: id, categorie, code, nom and detail.
    const char *Ancien;
    // Needs :typex and :id, both bound in CreateFrame from the replaced element.
    const char *Nouveau;
    // Column order matters: Decrire reads the kind in column 0 and the text in column 1.
    const char *Description;
    // Takes :ancien, :nouveau and :desactiver, so BoutonOk can bind either mode with the same
    // code.
    const char *Fusion;
    const char *Titre;
    const char *LegendeAncien;
    const char *LegendeNouveau;
    // Carries its own French article because BoutonOk puts it in the middle of a sentence, as in
    // "Désactiver le tiers après fusion".
    const char *Nom;
};

// The initialisers go by position, so they must follow the field order of TModeFusion. In the
// description, concat_ws skips null parts: code A12 without a reference and designation Vis gives
// "A12 - Vis", with no doubled dash.
const TModeFusion FusionArticles{
    "SELECT A.id, CA.categorie, A.codearticle AS code, A.designation AS nom, A.reference AS detail\r\n"
    "FROM article A JOIN catarticle CA ON CA.id = A.codecat_id\r\n"
    "WHERE A.datesuppression IS NULL ORDER BY A.typex, A.designation",
    "SELECT A.id, CA.categorie, A.codearticle AS code, A.designation AS nom, A.reference AS detail\r\n"
    "FROM article A JOIN catarticle CA ON CA.id = A.codecat_id\r\n"
    "WHERE A.typex = :typex AND A.id <> :id AND A.datesuppression IS NULL ORDER BY A.designation",
    "SELECT typex::integer, concat_ws(' - ', codearticle, reference, designation) FROM article WHERE id = "
    ":id",
    "SELECT fusion_articles(:ancien, :nouveau, :desactiver)",
    "Fusion de deux articles",
    "Article à remplacer",
    "Article conservé",
    "l'article"};

// Only kinds 1, 2 and 3 can be replaced. The second query does not repeat that list, since its
// kind has to equal that of an element taken from the first.
const TModeFusion FusionTiers{
    "SELECT C.id, CC.categorie, C.codeclient AS code, C.raisonsociale AS nom, C.adresse AS detail\r\n"
    "FROM client C JOIN catclient CC ON CC.id = C.codecat_id\r\n"
    "WHERE C.typex IN (1, 2, 3) AND C.datesuppression IS NULL ORDER BY C.typex, C.raisonsociale",
    "SELECT C.id, CC.categorie, C.codeclient AS code, C.raisonsociale AS nom, C.adresse AS detail\r\n"
    "FROM client C JOIN catclient CC ON CC.id = C.codecat_id\r\n"
    "WHERE C.typex = :typex AND C.id <> :id AND C.datesuppression IS NULL ORDER BY C.raisonsociale",
    "SELECT typex::integer, concat_ws(' - ', codeclient, raisonsociale, adresse, ville) FROM client WHERE id "
    "= :id",
    "SELECT fusion_tiers(:ancien, :nouveau, :desactiver)",
    "Fusion de deux tiers",
    "Tiers à remplacer",
    "Tiers conservé",
    "le tiers"};

const TModeFusion &ModeFusion(bool AArticles) {
    return AArticles ? FusionArticles : FusionTiers;
}

// The combo is returned without a parent or a database. The constructor places it in a layout
// group, and CreateFrame later gives it the connection and the query.
Tkv7ComboGrid *ChoixFusion(const char *ANom, const char *AConseil) {
    auto *c = new Tkv7ComboGrid;
    c->setObjectName(QLatin1String(ANom));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("id");
    p.EditField = QStringLiteral("NOM");
    // Built from the object name, so the two pop-ups of the frame keep distinct names, for
    // instance choixAncienNOM and choixNouveauNOM.
    p.StoringName = QLatin1String(ANom) + QStringLiteral("NOM");
    p.SetButtonClear(false);
    p.SetButtonAddElem(false);
    // The name within reach of the drop-down's first width, the rest beyond.
    const struct {
        // The first three widths add up to 330, and the last column brings the total to 530.
        const char *Nom, *Titre;
        int Largeur;
    } colonnes[] = {{"CATEGORIE", "Catégorie", 90},
                    {"CODE", "Code", 70},
                    {"NOM", "Nom", 170},
                    {"DETAIL", "Adresse / référence", 200}};
    // Inside this loop c is the column description and hides the combo of the same name, which is
    // visible again after the closing brace.
    for (const auto &c : colonnes) {
        TGridColItem &g = p.GridCols.Add();
        g.Name = QLatin1String(c.Nom);
        g.Title = QString::fromUtf8(c.Titre);
        g.Visible = true;
        g.Width = c.Largeur;
    }
    c->setToolTip(QString::fromUtf8(AConseil));
    c->SetTextHint(QString::fromUtf8(AConseil));
    return c;
}

// Read-only and out of the tab order: the text comes from Decrire and is never an input of the
// merge.
QLineEdit *DescriptionFusion(const char *ANom) {
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(ANom));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TFusionInfoParams::TFusionInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {}

void TFusionInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class leave Articles untouched, while the base part has already been
    // copied.
    if (const auto *f = dynamic_cast<const TFusionInfoParams *>(&info))
        Articles = f->Articles;
}

void TFusionInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    // The name is matched without regard to case. QVariant::toBool reads the texts "0", "false"
    // and the empty text as false, and other text as true.
    if (ANom.compare(QStringLiteral("Articles"), Qt::CaseInsensitive) == 0)
        Articles = AValeur.toBool();
    else
        TCustomInfoParams::SetChamp(ANom, AValeur);
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvFusion::TFrKvFusion(QWidget *aOwner) : TFrBaseFiche(aOwner, InfoParamsClassOf<TFusionInfoParams>()) {
    // Only what both modes share is built here. Queries and captions wait for CreateFrame, which
    // reads the mode from the parameters.
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FGrpAncien = root->AddGroup(QStringLiteral("GrpAncien"));
    FchoixAncien = ChoixFusion("choixAncien", "Élément qui disparaît après la fusion");
    FGrpAncien->AddItem(QStringLiteral("itmchoixAncien"), FchoixAncien)->SetShowCaption(false);
    FedAncien = DescriptionFusion("edAncien");
    FGrpAncien->AddItem(QStringLiteral("itmedAncien"), FedAncien)->SetShowCaption(false);
    FGrpNouveau = root->AddGroup(QStringLiteral("GrpNouveau"));
    FchoixNouveau = ChoixFusion("choixNouveau", "Élément qui reçoit les documents");
    FGrpNouveau->AddItem(QStringLiteral("itmchoixNouveau"), FchoixNouveau)->SetShowCaption(false);
    FedNouveau = DescriptionFusion("edNouveau");
    FGrpNouveau->AddItem(QStringLiteral("itmedNouveau"), FedNouveau)->SetShowCaption(false);

    FchoixAncien->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *,
                                                       const TSelectedRecords &AChoisis) {
        // The inner lambda refers to the arguments of the handler, so it has to run before the
        // handler returns.
        TraiterAction(
            [&] { choixAncienPropertiesSelectRecord(ClefChoisie(FchoixAncien, !AChoisis.empty())); });
    };
    FchoixNouveau->Properties().OnSelectRecord = [this](TKv7PgSqlGridView *,
                                                        const TSelectedRecords &AChoisis) {
        TraiterAction(
            [&] { choixNouveauPropertiesSelectRecord(ClefChoisie(FchoixNouveau, !AChoisis.empty())); });
    };
}

TGUID TFrKvFusion::ClefChoisie(Tkv7ComboGrid *AChoix, bool AChoisi) {
    // The selection is tested before the key, so a value still held by the combo is not taken for
    // a choice. Text that is not a GUID also gives the empty GUID.
    if (!AChoisi)
        return TGUID::Empty();
    return TextToGuidDef(AChoix->KeyFieldValue().toString(), TGUID::Empty());
}

void TFrKvFusion::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Both choices are emptied so that BoutonOk cannot merge elements recorded before the frame
    // was created.
    FAncien = TGUID::Empty();
    FNouveau = TGUID::Empty();
    const TModeFusion &m = ModeFusion(GetInfoParams()->Articles);
    for (Tkv7ComboGrid *c : {FchoixAncien, FchoixNouveau}) {
        c->Properties().SetDatabase(GetFactDatabase());
        c->Properties().SetKvPropStore(kvSt());
    }
    FchoixAncien->Properties().SQL = QStringList{QString::fromUtf8(m.Ancien)};
    FchoixNouveau->Properties().SQL = QStringList{QString::fromUtf8(m.Nouveau)};
    // The lambda reads the members when the query asks for its parameters, so it follows later
    // changes of the replaced element.
    FchoixNouveau->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("typex"))->SetAsInteger(FTypexAncien);
        q.ParamByName(QStringLiteral("id"))->SetAsGuid(FAncien);
    };
    // The kept elements depend on the replaced one: asked again at every opening.
    FchoixNouveau->Properties().ProcCheckParamsChanged = [] { return true; };
    SetTitleForm(QString::fromUtf8(m.Titre));
    FGrpAncien->SetCaption(QString::fromUtf8(m.LegendeAncien));
    FGrpNouveau->SetCaption(QString::fromUtf8(m.LegendeNouveau));
}

void TFrKvFusion::Cancel(TCloseAction &Action) {
    Action = caFree;
    FInfo->flgError = false;
}

int TFrKvFusion::Decrire(const TGUID &AId, QLineEdit *AEdit) {
    // Cleared before anything else, so that an empty GUID, a missing row or a failing query leaves
    // no description of the previous element.
    AEdit->clear();
    if (AId.IsEmpty())
        return 0;
    auto q = TKvPgSql::CreateRead(QString::fromUtf8(ModeFusion(GetInfoParams()->Articles).Description), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    if (q->Eof())
        return 0;
    AEdit->setText(q->AsString(1));
    return q->AsInt32(0);
}

void TFrKvFusion::choixAncienPropertiesSelectRecord(const TGUID &AId) {
    // The former kind is kept because Decrire's answer overwrites it just below.
    const int avant = FTypexAncien;
    FAncien = AId;
    FTypexAncien = Decrire(AId, FedAncien);
    // The kept element survives a change of the replaced one only if the kind is the same and the
    // two differ. Going from kind 1 to kind 2 drops it, and so does choosing as replaced the
    // element already kept. Clearing the replaced element gives kind 0, which drops it too.
    if (FTypexAncien != avant || FNouveau == FAncien) {
        FNouveau = TGUID::Empty();
        FchoixNouveau->Clear();
        FedNouveau->clear();
    }
}

void TFrKvFusion::choixNouveauPropertiesSelectRecord(const TGUID &AId) {
    FNouveau = AId;
    Decrire(AId, FedNouveau);
}

int TFrKvFusion::Demander(const QString &ATitre, const QString &AQuestion, const QStringList &AReponses) {
    return prompt(ATitre, AQuestion, AReponses);
}

void TFrKvFusion::BoutonOk() {
    // The window stays open unless the merge completes.
    FInfo->flgError = true;
    // Either GUID may be empty here, since choosing another replaced element can clear the kept
    // one.
    if (FAncien.IsEmpty() || FNouveau.IsEmpty()) {
        Prompts::ShowWarning(QStringLiteral("Choisir l'élément à remplacer et l'élément conservé"));
        return;
    }
    const TModeFusion &m = ModeFusion(GetInfoParams()->Articles);
    const QString nom = QString::fromUtf8(m.Nom);
    const int reponse =
        Demander(QStringLiteral("Opération de fusion"),
                 QStringLiteral(
                     "Attention cette opération est irréversible. Faites une sauvegarde avant de continuer."),
                 {QStringLiteral("Abandonner l'opération"),
                  QStringLiteral("Désactiver ") + nom + QStringLiteral(" après fusion"),
                  QStringLiteral("Ne pas désactiver ") + nom + QStringLiteral(" après fusion")});
    // Answers count from 1: 1 abandons, 2 merges and deactivates, 3 merges only. Other numbers,
    // such as that of a closed prompt, count as abandoning, and flgError stays raised.
    if (reponse != 2 && reponse != 3)
        return;
    {
        // The block limits the wait cursor to the statement; it is released even if Execute
        // throws, and in that case flgError is not lowered.
        const TWaitCursor sablier;
        auto q = TKvPgSql::CreateWrite(QString::fromUtf8(m.Fusion), true);
        q->ParamByName(QStringLiteral("ancien"))->SetAsGuid(FAncien);
        q->ParamByName(QStringLiteral("nouveau"))->SetAsGuid(FNouveau);
        q->ParamByName(QStringLiteral("desactiver"))->SetAsBoolean(reponse == 2);
        q->Execute();
    }
    FInfo->flgError = false;
}

// ---------------------------------------------------------------------------------------------
// Window

TfoKvFusion::TfoKvFusion(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Fusion"));
    resize(640, 300);
    SetFormStyle(fsNormal);
    ItmValider()->SetVisible(true);
}

TFrBaseFicheClass TfoKvFusion::GetFrameClass(const TCustomInfoParams *) {
    // One frame class serves both modes, so the parameters are not consulted here.
    return FrameClassOf<TFrKvFusion>();
}

namespace {
// The parameters class given here has to suit the frame, because GetInfoParams casts FInfo to
// TFusionInfoParams without a check.
const TInscription gInscription([] {
    InscrireFenetre("{FAB48594-117C-43C5-8514-64579F383EF6}", FormeClasseOf<TfoKvFusion>(),
                    InfoParamsClassOf<TFusionInfoParams>());
});
} // namespace
