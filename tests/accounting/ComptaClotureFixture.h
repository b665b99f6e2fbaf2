/*
 * Seeds through plain SQL the data that the server tests and the screen tests both start from, and
 * reads results back as text. SetUp runs the base set-up first, then inserts rows under fixed ids
 * that the tests reuse as constants. Piece builds one piece with its lines and sends it through
 * Executer. Valeur and Lignes flatten query results into strings, and Etat goes through Valeur to
 * read one key of the closing state. Refus turns a raised Exception into its sentence, so a
 * success and a refusal are both compared as strings.
 */
#pragma once
// A dossier for the accounting closing, on the periods of ComptaDossierTest plus the 2027
// exercise that follows 2026: the journals (sales, miscellaneous, opening entries), a small chart
// with 120 and 129, and in 2026 the opening entries received from 2025, a sale, a purchase and a
// payment, all validated (a profit of 300.00). Helpers add pieces and read the server's answers.

#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class ComptaClotureDossierTest : public ComptaDossierTest {
protected:
    static constexpr const char *PSuivant = "0190a1b2-0c14-7000-8000-000000000001";
    static constexpr const char *JVente = "0190a1b2-0c14-7000-8001-000000000001";
    static constexpr const char *JOd = "0190a1b2-0c14-7000-8001-000000000002";
    static constexpr const char *JAn = "0190a1b2-0c14-7000-8001-000000000003";
    static constexpr const char *PieceAn = "0190a1b2-0c14-7000-8002-000000000001";

    void SetUp() override {
        ComptaDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so without this
        // check the inserts below would run on a dossier that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The closing accepts a journal of typex 6 for the opening entries and refuses VT, which
        // has typex 1; the tests rely on both.
        Executer(
            QStringLiteral(
                "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES"
                " ('%1', 'Exercice 2027', '2027-01-01', '2027-12-31', false);"
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES"
                " ('%2', 'VT', 'Ventes', 1, 'Journal des ventes', 'VT-@yy/###'),"
                " ('%3', 'OD', 'Opérations diverses', 5, 'Opérations diverses', 'OD-@yy/###'),"
                " ('%4', 'AN', 'À-nouveaux', 6, 'Journal des à-nouveaux', 'AN-@yy/###');"
                "INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('101', 'Capital'),"
                " ('120', 'Résultat bénéfice'), ('129', 'Résultat perte'), ('401', 'Fournisseurs'),"
                " ('411', 'Clients'), ('512', 'Banque'), ('600', 'Achats'), ('700', 'Ventes');")
                .arg(QLatin1String(PSuivant), QLatin1String(JVente), QLatin1String(JOd), QLatin1String(JAn)));
        Piece(PieceAn, POuvert, JAn, "2026-01-01", "validee", {{"512", "", 1000, 0}, {"101", "", 0, 1000}},
              true);
        // The link is held by the exercise that was closed, 2025, while the piece itself lies in
        // 2026. The tests expect 2026 to report this piece as the one it received.
        Executer(QStringLiteral("UPDATE periodeclotures SET compta_anouveaux_id = '%1' WHERE id = '%2'")
                     .arg(QLatin1String(PieceAn), QLatin1String(PClos)));
        Piece("0190a1b2-0c14-7000-8002-000000000002", POuvert, JVente, "2026-02-10", "validee",
              {{"411", "C1", 500, 0}, {"700", "", 0, 500}});
        Piece("0190a1b2-0c14-7000-8002-000000000003", POuvert, JOd, "2026-03-05", "validee",
              {{"600", "", 200, 0}, {"401", "F1", 0, 200}});
        // The customer pays 300 of the 500 invoiced, so 411/C1 keeps a debit of 200 and 512 rises
        // from 1000 to 1300.
        Piece("0190a1b2-0c14-7000-8002-000000000004", POuvert, JOd, "2026-03-20", "validee",
              {{"512", "", 300, 0}, {"411", "C1", 0, 300}});
    }

    struct TLigne {
        const char *Compte;
        // An empty string is stored as empty text, not as a null, so it reads back as an empty
        // column in Lignes and not as ∅.
        const char *Auxiliaire;
        double Debit;
        double Credit;
    };
    void Executer(const QString &ASql) { db->ExecuteDirect(ASql); }
    void Piece(const char *AId, const char *APeriode, const char *AJournal, const char *ADate,
               const char *AStatut, const QList<TLigne> &ALignes, bool AAnouveaux = false) {
        // The status is written as given and the number stays empty: this SQL calls neither the
        // numbering nor the validation of the server.
        QString sql =
            QStringLiteral("INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, "
                           "libelle, statut, anouveaux) VALUES ('%1', '%2', '%3', '', '%4', 'Pièce', "
                           "'%5', %6);")
                .arg(QLatin1String(AId), QLatin1String(APeriode), QLatin1String(AJournal),
                     QLatin1String(ADate), QLatin1String(AStatut),
                     AAnouveaux ? QStringLiteral("true") : QStringLiteral("false"));
        int ordre = 0;
        // Each arg call fills the lowest placeholders still left, so the calls must follow the
        // order of the columns. The lines are numbered from 1, and an amount of 200 is written
        // 200.00.
        for (const TLigne &l : ALignes)
            sql += QStringLiteral(
                       "INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, debit, credit) "
                       "VALUES ('%1', %2, '%3', '%4', %5, %6);")
                       .arg(QLatin1String(AId))
                       .arg(++ordre)
                       .arg(QLatin1String(l.Compte), QLatin1String(l.Auxiliaire))
                       .arg(l.Debit, 0, 'f', 2)
                       .arg(l.Credit, 0, 'f', 2);
        Executer(sql);
    }
    // The first column of the first row as text ("∅" for a null, "<aucune>" for no row).
    QString Valeur(const QString &ASql) {
        // The SELECT passed in may call a function that changes data, such as
        // compta_cloturer_exercice, which is why a write query serves here even to read one value.
        auto q = TKvPgSql::CreateWrite(ASql, true);
        q->Execute();
        if (q->Eof())
            return QStringLiteral("<aucune>");
        return q->AsIsNull(0) ? QStringLiteral("∅") : q->AsString(0);
    }
    // Every row, its columns joined by '|'.
    QStringList Lignes(const QString &ASql) {
        auto q = TKvPgSql::CreateWrite(ASql, true);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next()) {
            QStringList c;
            for (int i = 0; i < q->FieldCount(); ++i)
                c << (q->AsIsNull(i) ? QStringLiteral("∅") : q->AsString(i));
            r << c.join(u'|');
        }
        return r;
    }
    // The user's sentence of what AFaire raised ("<aucun>" when it raised nothing).
    static QString Refus(const std::function<void()> &AFaire) {
        // Only Exception and its subclasses become text; anything else thrown by AFaire escapes to
        // the test.
        try {
            AFaire();
        } catch (const Exception &e) {
            return MessageUtilisateur(e);
        }
        return QStringLiteral("<aucun>");
    }
    // A key of the closing state of APeriode, as text.
    QString Etat(const char *APeriode, const QString &AChemin) {
        // AChemin is a path whose steps are separated by commas: "anouveaux,id" reads a key of a
        // nested object and "blocages,0" the first item of an array. A missing key and a JSON null
        // both come back as ∅, and an empty array as [].
        return Valeur(QStringLiteral("SELECT public.compta_etat_cloture('%1') #>> '{%2}'")
                          .arg(QLatin1String(APeriode), AChemin));
    }
};
