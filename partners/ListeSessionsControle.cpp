#include "partners/ListeSessionsControle.h"

#include "data/KvCoreTypes.h"
#include "data/KvNotifications.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/ControleSession.h"
#include "partners/FicheProspects.h"
#include "partners/FicheSessionControle.h"
#include "partners/SessionControleRegles.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QTableView>

#include <any>
#include <initializer_list>

namespace {

const QString Titre = QStringLiteral("Liste des contrôles de sessions");

// Integer slots of the layout store that older readers take the combo positions from.
enum { SlotSituation = 0, SlotUtilisateur = 1, SlotMagasin = 2 };

QString SqlSessions() {
    return QStringLiteral(
               "SELECT S.id, S.datecreation, S.datemodif, S.noeud, S.nocession, S.utilisateur_id,\r\n"
               "       U.nom AS username, M.nom AS mag, S.codeprospec_id, P.nom AS prospection,\r\n"
               "       S.datedeb, S.dateusercloture, S.datefin, COALESCE(S.situation, 0) AS sit,\r\n"
               "       %1 AS situation,\r\n"
               "       (SELECT count(*) FROM facture F WHERE F.idcession_id = S.id\r\n"
               "          AND F.datesuppression IS NULL)::integer AS nboperation,\r\n"
               "       S.notecession, S.observation, CT.nom AS controleur\r\n"
               "FROM sessioncontrol S\r\n"
               "JOIN utilisateurs U ON U.id = S.utilisateur_id\r\n"
               "LEFT JOIN utilisateurs CT ON CT.id = S.iduser_id\r\n"
               "LEFT JOIN magazin M ON M.id = S.mag_id\r\n"
               "LEFT JOIN prospecvente P ON P.id = S.codeprospec_id\r\n"
               "LEFT JOIN utilisateurs CU ON CU.id = public.get_current_user_id()\r\n"
               "WHERE S.codeperiode_id = COALESCE(NULLIF(:param::jsonb->>'codeperiode', '')::uuid,\r\n"
               "                                  public.get_current_period_id())\r\n"
               "  AND (NULLIF(:param::jsonb->>'iduser', '') IS NULL\r\n"
               "       OR S.utilisateur_id = (:param::jsonb->>'iduser')::uuid)\r\n"
               "  AND (NULLIF(:param::jsonb->>'mag', '') IS NULL OR S.mag_id = "
               "(:param::jsonb->>'mag')::uuid)\r\n"
               "  AND (COALESCE((:param::jsonb->>'situation')::integer, 0) <= 0\r\n"
               "       OR COALESCE(S.situation, 0) = (:param::jsonb->>'situation')::integer - 1)\r\n"
               "  AND (:param::jsonb->>'datedeb' IS NULL\r\n"
               "       OR S.datecreation >= (:param::jsonb->>'datedeb')::timestamp)\r\n"
               "  AND (:param::jsonb->>'datefin' IS NULL\r\n"
               "       OR S.datecreation < (:param::jsonb->>'datefin')::date + 1)\r\n"
               "  AND CASE COALESCE(CU.cessionuser, 0)\r\n"
               "        WHEN 1 THEN S.utilisateur_id IS NOT DISTINCT FROM CU.id\r\n"
               "        WHEN 2 THEN S.id IS NOT DISTINCT FROM public.get_current_cession_id()\r\n"
               "        ELSE TRUE END\r\n"
               "ORDER BY S.datecreation DESC")
        .arg(SessionControle::SqlLibelleSituation());
}

const char *const Situations[] = {"Toutes les situations", "Nouvelle", "En cours",
                                  "Clôturée par l'utilisateur", "Fermée par le contrôleur"};

TKvComboBox *Combo(QWidget *AOwner, const char *ANom, const char *ABulle, const char *ATexte) {
    auto *c = new TKvComboBox(AOwner);
    c->setObjectName(QLatin1String(ANom));
    c->setToolTip(QString::fromUtf8(ABulle));
    c->SetTextHint(QString::fromUtf8(ATexte));
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeSessionsControleInfoParams::TListeSessionsControleInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {}

void TListeSessionsControleInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeSessionsControleInfoParams *>(&info)) {
        Situation = p->Situation;
        Utilisateur = p->Utilisateur;
    }
}

bool TListeSessionsControleInfoParams::Compare(const TCustomInfoParams &info) const {
    const auto *p = dynamic_cast<const TListeSessionsControleInfoParams *>(&info);
    return p && p->Utilisateur == Utilisateur;
}

// ---------------------------------------------------------------------------------------------
// Construction

TFrKvListeSessionsControle::TFrKvListeSessionsControle(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeSessionsControleInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL(SqlSessions().split(QStringLiteral("\r\n")));
    ConstruireColonnes();
    ConstruireFiltres();
    ConstruireBarre();
}

void TFrKvListeSessionsControle::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    using enum TColonneListe::TVue;
    CreerColonnesListe(v, {
                              {"ID", "id", Jamais, TGridEditorKind::Text, 80},
                              {"DATECREATION", "Date création", Montree, TGridEditorKind::Date, 100},
                              {"DATEMODIF", "Date modif", Cachee, TGridEditorKind::Date, 100},
                              {"NOEUD", "Noeud", Cachee, TGridEditorKind::Text, 150},
                              {"USERNAME", "Utilisateur", Montree, TGridEditorKind::Text, 160},
                              {"MAG", "Magasin", Montree, TGridEditorKind::Text, 140},
                              {"NOCESSION", "Session", Montree, TGridEditorKind::Text, 200},
                              {"DATEDEB", "Début", Montree, TGridEditorKind::Date, 165},
                              {"DATEUSERCLOTURE", "Clôture utilisateur", Montree, TGridEditorKind::Date, 165},
                              {"DATEFIN", "Fin", Montree, TGridEditorKind::Date, 165},
                              {"SITUATION", "Situation", Montree, TGridEditorKind::Text, 170},
                              {"SIT", "Code situation", Jamais, TGridEditorKind::Text, 60},
                              {"NBOPERATION", "Opérations", Montree, TGridEditorKind::Text, 90},
                              {"NOTECESSION", "Note", Montree, TGridEditorKind::Text, 60},
                              {"OBSERVATION", "Observation", Montree, TGridEditorKind::Text, 250},
                              {"PROSPECTION", "Prospection", Montree, TGridEditorKind::Text, 160},
                              {"CONTROLEUR", "Contrôleur", Cachee, TGridEditorKind::Text, 140},
                              {"UTILISATEUR_ID", "utilisateur_id", Jamais, TGridEditorKind::Text, 80},
                              {"CODEPROSPEC_ID", "codeprospec_id", Jamais, TGridEditorKind::Text, 80},
                          });
    for (const char *n : {"NBOPERATION", "NOTECESSION"}) {
        TGridColumn *c = v->ColByName(QLatin1String(n));
        c->SetAlignment(TGridAlign::Right);
        c->SetDisplayFormat(QStringLiteral("#,0"));
    }
    v->ColByName(QStringLiteral("NBOPERATION"))
        ->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("#,0"));
    for (const char *n : {"DATEDEB", "DATEUSERCLOTURE", "DATEFIN"})
        v->ColByName(QLatin1String(n))->Properties().ShowTime = true;
    FitemKey = v->ColByName(QStringLiteral("ID"));

    v->OptionsView().Footer = true;
    GrilleEnLecture(v);
}

void TFrKvListeSessionsControle::ConstruireFiltres() {
    // The inherited filter row already holds the date range.
    FgrpFiltres = LayoutBase()->FindGroup(QStringLiteral("grpFiltres"));
    if (TLayoutItem *deb = LayoutBase()->FindItem(QStringLiteral("itmDateDeb")))
        deb->SetCaption(QStringLiteral("Période"));
    Datedeb()->setFixedWidth(150);
    DateFin()->setFixedWidth(150);
    FSituation = Combo(this, "Situation", "Filtrer par situation de session", "Situation");
    FgrpFiltres->AddItem(QStringLiteral("itmSituation"), FSituation, QStringLiteral("Situation"));
    FUtilisateurs = Combo(this, "Utilisateurs", "Utilisateur contrôlé", "Utilisateur");
    FgrpFiltres->AddItem(QStringLiteral("itmUtilisateurs"), FUtilisateurs, QStringLiteral("Utilisateur"));
    FMagasins = Combo(this, "Magasins", "Magasin de la session", "Magasin");
    FgrpFiltres->AddItem(QStringLiteral("itmMagasins"), FMagasins, QStringLiteral("Magasin"));
    FSituation->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { SituationPropertiesEditValueChanged(); });
    };
    FUtilisateurs->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { UtilisateursPropertiesEditValueChanged(); });
    };
    FMagasins->OnEditValueChanged = [this](QObject *) {
        TraiterAction([this] { MagasinsPropertiesEditValueChanged(); });
    };
}

void TFrKvListeSessionsControle::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    FbtNouveau = new TBarSubItem(bm, QStringLiteral("btNouveau"));
    FbtNouveau->SetCaption(QStringLiteral("Nouveau"));
    FbtNouveau->SetHint(QStringLiteral("Nouvelle session de contrôle pour un utilisateur"));
    FbtNouveau->SetLargeImageIndex(235);
    bar->AddItem(FbtNouveau);
    auto bouton = [&](const char *ANom, const char *ALegende, const char *ABulle, int AImage,
                      void (TFrKvListeSessionsControle::*AClic)()) {
        auto *b = new TBarButton(bm, QLatin1String(ANom));
        b->SetCaption(QString::fromUtf8(ALegende));
        b->SetHint(QString::fromUtf8(ABulle));
        b->SetLargeImageIndex(AImage);
        b->OnClick = [this, AClic](QObject *) { TraiterAction([this, AClic] { (this->*AClic)(); }); };
        bar->AddItem(b);
        return b;
    };
    FbtModifier = bouton("btModifier", "Modifier", "Modifier la session", 56,
                         &TFrKvListeSessionsControle::btModifierClick);
    FbtControler = bouton("btControler", "Contrôler", "Contrôler la session", 155,
                          &TFrKvListeSessionsControle::btControlerClick);
    FbtProspection = bouton("btProspection", "Prospection", "Ouvrir la prospection de la session", 62,
                            &TFrKvListeSessionsControle::btProspectionClick);
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    for (TBarItem *b : {static_cast<TBarItem *>(FbtModifier), static_cast<TBarItem *>(FbtControler),
                        static_cast<TBarItem *>(FbtProspection)})
        FPopupGrille->AddItem(b);
    for (const char *n : {"bActualiser", "ResertManager", "PrintView", "ExportCsv", "ExportToExcel"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, qstrcmp(n, "bActualiser") == 0 || qstrcmp(n, "PrintView") == 0);
    QTableView *table = view()->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });
}

int TFrKvListeSessionsControle::IndexColonneDate() {
    TGridColumn *c = view()->ColByName(QStringLiteral("DATECREATION"));
    return c ? c->Index() : -1;
}

void TFrKvListeSessionsControle::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    view()->SetKeyFieldName(QStringLiteral("id"));
    FPremiereActualisation = true;
    Actualiser(GetInfoParams()->Id());
}

void TFrKvListeSessionsControle::Initialisation() {
    TFrBasekvSqlGrid::Initialisation();
    const TDataChgGuard garde(CompteurDataChg());
    TListeSessionsControleInfoParams *p = GetInfoParams();

    FSituation->ClearItems();
    for (const char *s : Situations)
        FSituation->AddItem(QString::fromUtf8(s));
    if (p->Situation < 0 || p->Situation > 4)
        p->Situation = 0;
    FSituation->SetItemIndex(p->Situation);

    SessionControle::RemplirUtilisateurs(FUtilisateurs, QStringLiteral("Tous les utilisateurs"));
    FUtilisateurs->SetItemIndex(FUtilisateurs->ItemCount() > 0 ? 0 : -1);
    if (p->Utilisateur.IsEmpty()) {
        const int pos = DefautFiltreListe(kvSt()->idx(SlotUtilisateur), QStringLiteral("Utilisateur"));
        if (pos > 0 && pos < FUtilisateurs->ItemCount())
            FUtilisateurs->SetItemIndex(pos);
    } else {
        for (int i = 0; i < FUtilisateurs->ItemCount(); ++i)
            if (GetComboItemGuid(FUtilisateurs, i) == p->Utilisateur)
                FUtilisateurs->SetItemIndex(i);
    }
    p->Utilisateur = GuidCombo(FUtilisateurs);

    p->Setmag(infostock.remplissage_Magasin(
        FMagasins, DefautFiltreListe(kvSt()->idx(SlotMagasin), QStringLiteral("Mag")), p->mag(), true));

    FbtNouveau->Clear();
    RemplirMenuUtilisateurs(FbtNouveau,
                            [this](QObject *s) { TraiterAction([this, s] { NouvelleSession(s); }); });
}

void TFrKvListeSessionsControle::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    TListeSessionsControleInfoParams *p = GetInfoParams();
    p->Utilisateur = FiltreListeGuid(QStringLiteral("Utilisateur"), p->Utilisateur, ARestore);
    p->Situation =
        FiltreListeEntier(QStringLiteral("Situation"), p->Situation, ARestore,
                          DefautFiltreListe(kvSt()->idx(SlotSituation), QStringLiteral("Situation")));
    if (!ARestore)
        for (const auto &[slot, combo] :
             {std::pair{SlotSituation, FSituation}, std::pair{SlotUtilisateur, FUtilisateurs},
              std::pair{SlotMagasin, FMagasins}})
            kvSt()->Setidx(slot, combo->ItemIndex());
}

void TFrKvListeSessionsControle::LoadParams() {
    TFrBasekvSqlGrid::LoadParams();
    view()->NeedParam([this](TKvPgSql &q) {
        const TListeSessionsControleInfoParams *p = GetInfoParams();
        IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
        j->Add(QStringLiteral("codeperiode"), kjtGuid, p->CodePeriode())
            .Add(QStringLiteral("iduser"), kjtGuid, p->Utilisateur)
            .Add(QStringLiteral("mag"), kjtGuid, p->mag())
            .Add(QStringLiteral("situation"), kjtInteger, int32_t(p->Situation));
        for (const auto &[nom, date] : {std::pair{QStringLiteral("datedeb"), Datedeb()->Date()},
                                        std::pair{QStringLiteral("datefin"), DateFin()->Date()}})
            if (date > 0)
                j->Add(nom, date, true);
            else
                j->AddNull(nom);
        j->ApplyTo(&q, QStringLiteral("param"));
    });
}

void TFrKvListeSessionsControle::InscrireNotifications() {
    SubscribeEvents(this, THookRefreshWindow(this, &TFrBaseFiche::RecevoirEvenements),
                    GetInfoParams()->TypeOper().value_or(0), TGUID::Empty(), {13});
}

void TFrKvListeSessionsControle::Actualiser(const TGUID &AId) {
    const TListeSessionsControleInfoParams *p = GetInfoParams();
    TEtapesRemplissage etapes;
    etapes.Avant = [&] {
        SetTitleForm(Titre);
        SurlignerFiltre(FSituation, p->Situation > 0);
        SurlignerFiltre(FUtilisateurs, !p->Utilisateur.IsEmpty());
        SurlignerFiltre(FMagasins, !p->mag().IsEmpty());
        SurlignerFiltre(Datedeb(), Datedeb()->Date() > 0);
        SurlignerFiltre(DateFin(), DateFin()->Date() > 0);
    };
    RemplirGrille(AId, QStringLiteral("TFrKvListeSessionsControle"), etapes);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TFrKvListeSessionsControle::SituationPropertiesEditValueChanged() {
    TListeSessionsControleInfoParams *p = GetInfoParams();
    if (flgDataChg() || FSituation->ItemIndex() < 0 || FSituation->ItemIndex() == p->Situation)
        return;
    p->Situation = FSituation->ItemIndex();
    TFrBaseFiche::Actualiser();
}

void TFrKvListeSessionsControle::UtilisateursPropertiesEditValueChanged() {
    TListeSessionsControleInfoParams *p = GetInfoParams();
    if (flgDataChg())
        return;
    const TGUID g = GuidCombo(FUtilisateurs);
    if (g == p->Utilisateur)
        return;
    p->Utilisateur = g;
    TFrBaseFiche::Actualiser();
}

void TFrKvListeSessionsControle::MagasinsPropertiesEditValueChanged() {
    TListeSessionsControleInfoParams *p = GetInfoParams();
    if (flgDataChg() || FMagasins->ItemIndex() < 0)
        return;
    const TGUID g = GuidCombo(FMagasins);
    if (g == p->mag())
        return;
    p->Setmag(g);
    TFrBaseFiche::Actualiser();
}

// ---------------------------------------------------------------------------------------------
// Actions

void TFrKvListeSessionsControle::NouvelleSession(QObject *ASender) {
    const auto *bouton = qobject_cast<TBarItem *>(ASender);
    const auto *item = bouton ? std::any_cast<TGUIDItem>(&bouton->Data()) : nullptr;
    if (!item || item->Id.IsEmpty() || !PeutAjouterSession(item->Id))
        return;
    OuvrirFicheSession(TGUID::Empty(), item->Id);
}

void TFrKvListeSessionsControle::btModifierClick() {
    const TGUID id = GuidFocus("ID");
    if (!id.IsEmpty())
        OuvrirFicheSession(id, TGUID::Empty());
}

void TFrKvListeSessionsControle::btControlerClick() {
    const TGUID id = GuidFocus("ID");
    if (!id.IsEmpty())
        OuvrirControle(id, GuidFocus("UTILISATEUR_ID"));
}

void TFrKvListeSessionsControle::btProspectionClick() {
    const TGUID id = GuidFocus("CODEPROSPEC_ID");
    if (!id.IsEmpty())
        OuvrirProspection(id);
}

bool TFrKvListeSessionsControle::OuvrirEnregistrement(int) {
    btControlerClick();
    return true;
}

void TFrKvListeSessionsControle::OuvrirFicheSession(const TGUID &AId, const TGUID &AUtilisateur) {
    Formes().execute(FormeClasseOf<TFoKvFicheSessionControle>(), [&](TCustomInfoParams &p) {
        p.SetId(AId);
        if (auto *f = dynamic_cast<TFicheSessionControleInfoParams *>(&p); f && AId.IsEmpty())
            f->Utilisateur = AUtilisateur;
    });
}

void TFrKvListeSessionsControle::OuvrirControle(const TGUID &AId, const TGUID &AUtilisateur) {
    OuvrirControleSession(AId, AUtilisateur);
}

void TFrKvListeSessionsControle::OuvrirProspection(const TGUID &AId) {
    Formes().execute(FormeClasseOf<TFoKvFicheProspects>(), [AId](TCustomInfoParams &p) { p.SetId(AId); });
}

TFoKvListeSessionsControle::TFoKvListeSessionsControle(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(Titre);
}

TFrBaseFicheClass TFoKvListeSessionsControle::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeSessionsControle>();
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{47A6EA14-6007-435B-9D88-946983AFEF7F}", FormeClasseOf<TFoKvListeSessionsControle>(),
                    InfoParamsClassOf<TListeSessionsControleInfoParams>(), true);
});
} // namespace
