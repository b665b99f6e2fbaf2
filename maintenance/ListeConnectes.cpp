/*
 * Shows the database sessions in a read-only grid, one row per line returned by the statement. The
 * frame's constructor sets the key, statement and columns without running the query; CreateFrame
 * then starts the first fill through Actualiser. The window only names its frame class, and the
 * static object at the end registers it.
 */
#include "maintenance/ListeConnectes.h"

#include "framework/Formes.h"
#include "kit/ColonnesListe.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"

namespace {
// These names are those of the columns created in the constructor, case apart; change both
// together.
const char *const SqlConnectes =
    "SELECT pid, nom, connexion, poste, application, activite, etat FROM utilisateurs_connectes()";
} // namespace

TFrKvListeConnectes::TFrKvListeConnectes(QWidget *aOwner) : TFrBasekvSqlGrid(aOwner) {
    // Sessions have no exercise nor dates.
    FSansPeriode = true;
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("pid"));
    v->SetSQL({QString::fromLatin1(SqlConnectes)});
    using enum TColonneListe::TVue;
    CreerColonnesListe(v, {
                              {"PID", "Session", Montree, TGridEditorKind::Calc, 80},
                              {"NOM", "Utilisateur", Montree, TGridEditorKind::Text, 180},
                              {"CONNEXION", "Connexion", Montree, TGridEditorKind::Date, 150},
                              {"POSTE", "Poste", Montree, TGridEditorKind::Text, 140},
                              {"APPLICATION", "Application", Montree, TGridEditorKind::Text, 150},
                              {"ACTIVITE", "Dernière activité", Montree, TGridEditorKind::Date, 150},
                              {"ETAT", "Etat", Montree, TGridEditorKind::Text, 120},
                          });
    for (const char *c : {"CONNEXION", "ACTIVITE"})
        v->ColByName(QLatin1String(c))->Properties().ShowTime = true;
    // No thousands separator nor decimals: session 12345 shows as 12345.
    v->ColByName(QStringLiteral("PID"))->SetDisplayFormat(QStringLiteral("0"));
    FitemKey = v->ColByName(QStringLiteral("PID"));
    GrilleEnLecture(v);
    TBarManager *bm = dxBarManager();
    // An item the bar does not have comes back null and is skipped.
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager"})
        if (TBarItem *b = bm->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

void TFrKvListeConnectes::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // Raised before Actualiser, so that the first fill already finds it set.
    FPremiereActualisation = true;
    Actualiser(InfoParams()->Id());
}

void TFrKvListeConnectes::Actualiser(const TGUID &) {
    // No view state to keep: the sessions change between two refreshes.
    TEtapesRemplissage etapes;
    etapes.Avant = [this] { SetTitleForm(QStringLiteral("Utilisateurs connectés")); };
    // Rows are keyed by a session number, not a GUID, so the id received is ignored and an empty
    // one passed on.
    RemplirGrille(TGUID::Empty(), QStringLiteral("TFrKvListeConnectes"), etapes);
}

TFoKvListeConnectes::TFoKvListeConnectes(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Utilisateurs connectés"));
    resize(980, 480);
}

TFrBaseFicheClass TFoKvListeConnectes::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeConnectes>();
}

namespace {
// Nothing calls this by name: the registration is handed over when this static object is
// constructed.
const TInscription gInscription([] {
    InscrireFenetre("{6D2A91C4-3F7E-4B18-9E05-7C1A48D2B3E6}", FormeClasseOf<TFoKvListeConnectes>(),
                    InfoParamsClassOf<TBasekvSqlGridInfoParams>());
});
} // namespace
