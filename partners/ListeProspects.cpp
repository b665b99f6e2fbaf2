#include "partners/ListeProspects.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "partners/FicheProspects.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QTableView>

#include <cmath>
#include <initializer_list>

namespace {

const char *const SqlProspects = "SELECT P.id, P.DATECREATION, P.DATEMODIF, P.NOEUD, P.NOM,\r\n"
                                 "       COALESCE(P.USEORDRE, FALSE) AS USEORDRE, P.OBSERVATION\r\n"
                                 "FROM PROSPECVENTE P\r\n"
                                 "WHERE P.datesuppression IS NULL\r\n"
                                 "  AND (P.DATECREATION >= :datedeb OR :datedeb IS NULL)\r\n"
                                 "  AND (P.DATECREATION <= :datefin OR :datefin IS NULL)\r\n"
                                 "ORDER BY P.DATECREATION DESC";

const char *const SqlSupprimerProspect = "UPDATE PROSPECVENTE SET datesuppression = CURRENT_TIMESTAMP,\r\n"
                                         "  DATEMODIF = CURRENT_TIMESTAMP\r\n"
                                         "WHERE (id = :id)";

const char *const SqlSupprimerClients =
    "UPDATE LISTEPROSPECVENTE SET datesuppression = CURRENT_TIMESTAMP, datemodif = CURRENT_TIMESTAMP\r\n"
    "WHERE codeprospec_id = :codeprospec_id AND datesuppression IS NULL";

} // namespace

TListeProspectsInfoParams::TListeProspectsInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
    FindexAccList = TSTRL_LIST;
    GetAccAuto();
}

void TListeProspectsInfoParams::GetAccAuto() const {
    FAutorisation = GetAccessCompe(FCompoType, FCodeCat);
    FAutorisation.Assigned = true;
}

TFrKvListeProspects::TFrKvListeProspects(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeProspectsInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("id"));
    v->SetSQL({QString::fromLatin1(SqlProspects)});
    ConstruireColonnes();
    ConstruireBarre();
}

void TFrKvListeProspects::ConstruireColonnes() {
    TKv7PgSqlGridView *v = view();
    using enum TColonneListe::TVue;
    CreerColonnesListe(
        v, {
               {"id", "id", Jamais, TGridEditorKind::Text, 80},
               {"DATECREATION", "Date création", Cachee, TGridEditorKind::Date, 160},
               {"DATEMODIF", "Date modif", Cachee, TGridEditorKind::Date, 160},
               {"NOEUD", "Noeud", Cachee, TGridEditorKind::Text, 200},
               {"NOM", "Nom prospection", Montree, TGridEditorKind::Text, 307},
               {"USEORDRE", "Utiliser l'ordre de visite", Montree, TGridEditorKind::CheckBox, 171},
               {"OBSERVATION", "Observation", Montree, TGridEditorKind::Text, 582},
           });
    v->ColByName(QStringLiteral("USEORDRE"))->SetAlignment(TGridAlign::Center);
    FitemKey = v->ColByName(QStringLiteral("id"));

    GrilleEnLecture(v);
}

void TFrKvListeProspects::ConstruireBarre() {
    TBarManager *bm = dxBarManager();
    TBar *bar = mainbar();
    auto bouton = [&](const char *ANom, const char *ALegende, const char *ABulle, int AImage,
                      void (TFrKvListeProspects::*AClic)()) {
        auto *b = new TBarButton(bm, QLatin1String(ANom));
        b->SetCaption(QString::fromUtf8(ALegende));
        b->SetHint(QString::fromUtf8(ABulle));
        b->SetLargeImageIndex(AImage);
        b->OnClick = [this, AClic](QObject *) { TraiterAction([this, AClic] { (this->*AClic)(); }); };
        bar->AddItem(b);
        return b;
    };
    FbtNouveau =
        bouton("btNouveau", "Nouveau", "Nouvelle prospection", 235, &TFrKvListeProspects::btNouveauClick);
    FbtModifier = bouton("btModifier", "Modifier", "Modifier la prospection", 56,
                         &TFrKvListeProspects::btModifierClick);
    FbtSupprimer = bouton("btSupprimer", "Supprimer", "Supprimer la prospection", 109,
                          &TFrKvListeProspects::btSupprimerClick);
    for (const char *n : {"bActualiser", "ResertManager", "btFullScreen"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            bar->AddItem(item, qstrcmp(n, "bActualiser") == 0);
    // Printing and exports stay in the grid's pop-up menu; the list has no date sort.
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);

    FPopupGrille = new TBarPopupMenu(bm, QStringLiteral("PopupGrille"));
    for (TBarItem *b : {static_cast<TBarItem *>(FbtNouveau), static_cast<TBarItem *>(FbtModifier),
                        static_cast<TBarItem *>(FbtSupprimer)})
        FPopupGrille->AddItem(b);
    for (const char *n : {"PrintView", "ExportCsv", "ExportToExcel", "bActualiser", "ResertManager"})
        if (TBarItem *item = bm->ItemByName(QLatin1String(n)))
            FPopupGrille->AddItem(item, qstrcmp(n, "PrintView") == 0);
    QTableView *table = view()->Table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &p) { FPopupGrille->Popup(table->viewport()->mapToGlobal(p)); });
}

void TFrKvListeProspects::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    FPremiereActualisation = true;
    Actualiser(InfoParams()->Id());
}

void TFrKvListeProspects::LoadParams() {
    TFrBasekvSqlGrid::LoadParams();
    view()->NeedParam([this](TKvPgSql &q) {
        const TDateTime debut = Datedeb()->Date();
        if (debut > 0)
            q.ParamByName(QStringLiteral("datedeb"))->SetAsDateTime(debut);
        else
            q.ParamByName(QStringLiteral("datedeb"))->SetNull();
        // The end date stands for its whole day.
        const TDateTime fin = DateFin()->Date();
        if (fin > 0)
            q.ParamByName(QStringLiteral("datefin"))->SetAsDateTime(FinDeJournee(std::floor(fin)));
        else
            q.ParamByName(QStringLiteral("datefin"))->SetNull();
    });
}

void TFrKvListeProspects::Actualiser(const TGUID &AId) {
    RemplirGrille(AId, QStringLiteral("TFrKvListeProspects"));
}

TGUID TFrKvListeProspects::ProspectFocus() const {
    const int r = view()->FocusedRecordIndex();
    return r >= 0 ? VarVersGuid(view()->GetValueAtRecordIndex(FitemKey, r)) : TGUID::Empty();
}

void TFrKvListeProspects::Valider() {
    TFrBasekvSqlGrid::Valider();
    if (!FlgModale)
        btModifierClick();
}

void TFrKvListeProspects::btNouveauClick() {
    OuvrirFiche(TGUID::Empty());
}

void TFrKvListeProspects::btModifierClick() {
    const TGUID id = ProspectFocus();
    if (!id.IsEmpty())
        OuvrirFiche(id);
}

void TFrKvListeProspects::btSupprimerClick() {
    const TGUID id = ProspectFocus();
    if (id.IsEmpty())
        return;
    if (Getreadonly() || !(InfoParams()->Autorisation().Attrib & 4)) {
        Prompts::ShowError(QStringLiteral("Vous n'avez pas l'autorisation de supprimer cette prospection."));
        return;
    }
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer cette prospection ?"), pbYesNo) !=
        TPromptResult::Yes)
        return;
    {
        // The tour and its clients disappear together or not at all.
        TKvPgTransaction tr(*GetFactDatabase());
        auto tournee = TKvPgSql::CreateWrite(QString::fromLatin1(SqlSupprimerProspect), true);
        tournee->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        tournee->Execute();
        auto clients = TKvPgSql::CreateWrite(QString::fromLatin1(SqlSupprimerClients), true);
        clients->ParamByName(QStringLiteral("codeprospec_id"))->SetAsGuid(id);
        clients->Execute();
        tr.Commit();
    }
    Actualiser(TGUID::Empty());
}

void TFrKvListeProspects::OuvrirFiche(const TGUID &AId) {
    Formes().execute(FormeClasseOf<TFoKvFicheProspects>(), [AId](TCustomInfoParams &p) { p.SetId(AId); });
}

TFoKvListeProspects::TFoKvListeProspects(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des prospections"));
}

TFrBaseFicheClass TFoKvListeProspects::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeProspects>();
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{6190979F-3FE1-4EEB-ADFF-FA4B3431EB14}", FormeClasseOf<TFoKvListeProspects>(),
                    InfoParamsClassOf<TListeProspectsInfoParams>(), true);
});
} // namespace
