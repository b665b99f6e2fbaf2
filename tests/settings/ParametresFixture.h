/*
 * Gives settings tests a PostgreSQL dossier in a known state and the helpers to drive one settings
 * page against it. Before each test the tables are emptied and refilled under fixed ids, and the
 * session user is swapped for a test one. A test then usually builds a page with Page, edits it,
 * saves it with Sauver and reads the database back with Valeur. Windows handed to Garder live
 * until TearDown, which deletes them before the user is put back and the base fixture closes.
 */
#pragma once
// A dossier with a few rows in the branches of the settings window: two VAT categories, two
// price categories, article categories of kinds 1 and 2, a stock category with its document
// kinds, and treasury accounts whose display names collide.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/SettingsDialogInfos.h"
#include "platform/Guid.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace ParametresEssai {

inline TGUID G(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// Ids are kept as text because they go both into the SQL below and through G. The fourth group
// tells the table: 8001 cattva, 8002 catprix, 8003 catarticle, 8004 catstock.
inline const char *const TauxTva19 = "0190eeee-0000-7000-8001-000000000019";
inline const char *const TauxTva9 = "0190eeee-0000-7000-8001-000000000009";
inline const char *const PrixDetail = "0190eeee-0000-7000-8002-000000000001"; // mode 2, prix 12.5
inline const char *const PrixGros = "0190eeee-0000-7000-8002-000000000002";
inline const char *const ArtBlocs = "0190eeee-0000-7000-8003-000000000001";   // kind 1
inline const char *const ArtBriques = "0190eeee-0000-7000-8003-000000000002"; // kind 1
inline const char *const ArtCiment = "0190eeee-0000-7000-8003-000000000003";  // kind 2
inline const char *const Stock1 = "0190eeee-0000-7000-8004-000000000001";
inline const char *const Utilisateur = "0190eeee-0000-7000-8006-000000000001";

class ParametresTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base SetUp can skip or fail without throwing, so this must be checked before the
        // database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables that reference these. souscatarticle and tresorerie get
        // no rows here. GROS has a NULL price and observation, so both null and filled columns can
        // be tested. Stock1 fills %8 in three places, its own row and its two docstock rows.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE cattva, catprix, docstock, catstock, souscatarticle, catarticle, tresorerie "
                "CASCADE;"
                "INSERT INTO cattva (id, categorie, tva, flag) VALUES ('%1', 'TVA 19', 19, 'N'), ('%2', 'TVA "
                "9', 9, "
                "'R');"
                "INSERT INTO catprix (id, categorie, prix, margebenef, modecalcul, observation) VALUES"
                " ('%3', 'DETAIL', 12.5, 30, 2, 'Comptoir'), ('%4', 'GROS', NULL, 10, 0, NULL);"
                "INSERT INTO catarticle (id, categorie, typex) VALUES ('%5', 'BLOCS', 1), ('%6', 'BRIQUES', "
                "1),"
                " ('%7', 'CIMENT', 2);"
                "INSERT INTO catstock (id, categorie) VALUES ('%8', 'STOCK PRINCIPAL');"
                "INSERT INTO docstock (codecat_id, typex) VALUES ('%8', 1), ('%8', 2);")
                .arg(QLatin1String(TauxTva19), QLatin1String(TauxTva9), QLatin1String(PrixDetail),
                     QLatin1String(PrixGros), QLatin1String(ArtBlocs), QLatin1String(ArtBriques),
                     QLatin1String(ArtCiment), QLatin1String(Stock1)));
        // Read before the next line replaces it, for TearDown to restore.
        FUtilisateurAvant = InfoUserDossier()->IDUser();
        InfoUserDossier()->SetIDUser(G(Utilisateur));
        InfoUserDossier()->SetContext(QStringLiteral("CATPRIX_DEFAULT"), QString());
    }
    void TearDown() override {
        // A window the test has already destroyed reads as null here, and deleting null does
        // nothing.
        for (const QPointer<QWidget> &w : fenetres)
            delete w.data();
        QCoreApplication::processEvents();
        if (InfoUserDossier())
            InfoUserDossier()->SetIDUser(FUtilisateurAvant);
        PgDossierTest::TearDown();
    }

    // First column of the first row, as text. The end is tested before the null, since without a
    // row there is no column to read. The price of PrixGros gives "<null>", that of an unknown id
    // "<aucune>".
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof()         ? QStringLiteral("<aucune>")
               : q->AsIsNull(0) ? QStringLiteral("<null>")
                                : q->AsString(0);
    }
    QWidget *Garder(QWidget *w) {
        fenetres.append(w);
        return w;
    }
    // A page as the settings window makes it: through the registry, in a host of its own.
    template <class P> P *Page(TSettingDialogBox AKind, const TGUID &AId) {
        auto *hote = Garder(new QWidget);
        // Null when the registry returns a page of another class than P, so check the result
        // before using it.
        auto *p = dynamic_cast<P *>(SettingsDialogInfos().execute(hote, AKind, 0, AId));
        hote->show();
        QCoreApplication::processEvents();
        return p;
    }
    // The window's save: true when the page reported no refusal.
    template <class P> static bool Sauver(P *p) {
        // Cleared first, otherwise a refusal from an earlier save would be counted against this
        // one.
        p->InfoParams()->flgError = false;
        p->SauverFiche();
        return !p->InfoParams()->flgError;
    }

    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> fenetres;
    TGUID FUtilisateurAvant;
};

} // namespace ParametresEssai
