/*
 * Rebuilds a known treasury dossier in the test database before each test and points the
 * process-wide session at it, then undoes the session part afterwards. SetUp runs the Schema
 * script through the administration connection, then sets the user, exercise, rights and data
 * folder that windows read. A test adds its own rows with Document and Transfert, opens windows
 * that it lists in fenetres, and checks the stored result with Texte. The periode member links
 * both sides: new documents are filed under it and the session callback returns it.
 */
#pragma once
// A fresh dossier with three treasury accounts and what the treasury windows need around them:
// a cash box A (kind 1), a bank B that tracks encashment (kind 3) and a cheques waiting account
// W (kind 2), each with its three document categories; transfers A -> B and B -> A (link kind 5)
// and W -> B (kind 6); the session's user (a row of utilisateurs under the connection's role, in
// a group), its exercise and rights (held in memory), every question scripted and the recovery
// copies in a private folder.

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InfoParams.h"
#include "platform/Guid.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace tresorerie_essai {

inline TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Accounts and their categories: init (17), operations (18), adjustments (25).
inline const char *const CompteA = "{00000000-0000-7000-800a-00000000000a}";
// The same identifiers are written out again, without braces, in Schema below. A change to one of
// these constants has to be made there too, or the tests will look for rows that do not exist.
inline const char *const CompteB = "{00000000-0000-7000-800a-00000000000b}";
inline const char *const CompteW = "{00000000-0000-7000-800a-00000000000c}";
inline const char *const InitA = "{00000000-0000-7000-8003-0000000000a1}";
inline const char *const OperA = "{00000000-0000-7000-8003-0000000000a2}";
inline const char *const RegulA = "{00000000-0000-7000-8003-0000000000a3}";
inline const char *const InitB = "{00000000-0000-7000-8003-0000000000b1}";
inline const char *const OperB = "{00000000-0000-7000-8003-0000000000b2}";
inline const char *const RegulB = "{00000000-0000-7000-8003-0000000000b3}";
// W has an operations category and no other: its row in Schema holds null for the initial and
// adjustment categories.
inline const char *const OperW = "{00000000-0000-7000-8003-0000000000c2}";
inline const char *const Magasin1 = "{00000000-0000-7000-8001-000000000001}";
inline const char *const Magasin2 = "{00000000-0000-7000-8001-000000000002}";
inline const char *const Periode = "{00000000-0000-7000-8000-000000002026}";
inline const char *const Groupe = "{00000000-0000-7000-800f-000000000001}";
inline const char *const Utilisateur = "{00000000-0000-7000-800f-000000000002}";

// TRUNCATE with CASCADE also empties the tables that refer to the named ones. Rows inserted with
// "on conflict do nothing" may survive from an earlier test, which is why fmtcode is set by a
// separate update: it also reaches a category that was already there. The utilisateurs insert has
// no such clause and depends on the delete just before it. For a link, catlienfacture names the
// receiving category and doclienfacture the sending one: "A vers B" has B's operations in the
// first and A's in the second.
inline const char *const Schema =
    "TRUNCATE facture, lienfact, lienfactmvt, facture_echeancier, tresorerie, catlienfacture CASCADE;"
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false)"
    " on conflict do nothing;"
    "insert into usergroups (id, nom) values ('00000000-0000-7000-800f-000000000001', 'Caisse')"
    " on conflict do nothing;"
    "delete from utilisateurs where upper(username) = upper(current_user::text);"
    "insert into utilisateurs (id, username, nom, actif, usergroup_id) values"
    " ('00000000-0000-7000-800f-000000000002', current_user, 'Moi', true, "
    "'00000000-0000-7000-800f-000000000001');"
    "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central'),"
    " ('00000000-0000-7000-8001-000000000002', 'Annexe') on conflict do nothing;"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-0000000000a1', 'Caisse initiale', 17),"
    " ('00000000-0000-7000-8003-0000000000a2', 'Caisse', 18),"
    " ('00000000-0000-7000-8003-0000000000a3', 'Caisse régul', 25),"
    " ('00000000-0000-7000-8003-0000000000b1', 'Banque initiale', 17),"
    " ('00000000-0000-7000-8003-0000000000b2', 'Banque', 18),"
    " ('00000000-0000-7000-8003-0000000000b3', 'Banque régul', 25),"
    " ('00000000-0000-7000-8003-0000000000c2', 'Chèques à remettre', 18)"
    " on conflict do nothing;"
    "update catfacture set fmtcode = 'VB-####' where id = '00000000-0000-7000-8003-0000000000b2';"
    "insert into tresorerie (id, typex, catfactinit_id, catfact_id, catregul_id, nocompte, nombanque, "
    "cpnumero, "
    "flgesc) values"
    " ('00000000-0000-7000-800a-00000000000a', 1, '00000000-0000-7000-8003-0000000000a1', "
    "'00000000-0000-7000-8003-0000000000a2', '00000000-0000-7000-8003-0000000000a3', 'CAI-1', 'Caisse', "
    "'531000', true),"
    " ('00000000-0000-7000-800a-00000000000b', 3, '00000000-0000-7000-8003-0000000000b1', "
    "'00000000-0000-7000-8003-0000000000b2', '00000000-0000-7000-8003-0000000000b3', 'RIB-B', 'Banque B', "
    "'512000', true),"
    " ('00000000-0000-7000-800a-00000000000c', 2, null, '00000000-0000-7000-8003-0000000000c2', null, "
    "'CHQ', 'Chèques', '511000', false);"
    "insert into catlienfacture (id, typex, categorie, catfact_id) values"
    " ('00000000-0000-7000-800b-000000000001', 5, 'A vers B', '00000000-0000-7000-8003-0000000000b2'),"
    " ('00000000-0000-7000-800b-000000000002', 5, 'B vers A', '00000000-0000-7000-8003-0000000000a2'),"
    " ('00000000-0000-7000-800b-000000000003', 6, 'W vers B', '00000000-0000-7000-8003-0000000000b2');"
    "insert into doclienfacture (typex, codecat_id, catfact_id) values"
    " (5, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-0000000000a2'),"
    " (5, '00000000-0000-7000-800b-000000000002', '00000000-0000-7000-8003-0000000000b2'),"
    " (6, '00000000-0000-7000-800b-000000000003', '00000000-0000-7000-8003-0000000000c2');";

class TresorerieFixture : public PgDossierTest {
protected:
    // The base opens the connection first. When it skips or fails, nothing below may run, since
    // the statements need that connection.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Emptied and filled by the administration connection, for the dossier's user that the tests
        // log in as.
        ExecAdmin(QString::fromUtf8(Schema).replace(QStringLiteral("current_user"),
                                                    QLatin1Char('\'') + VelmorTest::TestUserRole() +
                                                        QLatin1Char('\'')));
        // Rows left by an earlier test are removed here because the script above does not touch
        // this table.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        // Read before it is overwritten. A variable that was not set gives a null array, and
        // TearDown uses that to choose between unsetting it and restoring its value.
        FDonneesAvant = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FDonnees.path().toUtf8());
        periode = G(Periode);
        InfoUserDossier()->SetIDUser(G(Utilisateur));
        // Assigned once, whereas the CodePeriode callback below reads the member at each call. A
        // test that changes periode later has to set this field itself if it needs both to agree.
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = periode;
        // The fixture keeps its own reference, so a test can still reach the group after the
        // session has received it.
        group = std::make_shared<FakeGroup>();
        SessionRights::SetGroup(group);
        TInfoParamsSession s;
        // The callback captures the fixture, so TearDown has to clear the session parameters
        // before this object is destroyed.
        s.CodePeriode = [this] { return periode; };
        // Every exercise counts as open, whatever the cloture column says.
        s.ExerciceCloture = [](const TGUID &) { return false; };
        SetInfoParamsSession(s);
    }
    // Windows go first, while the session, the rights and the connection they may use still exist.
    // Pending events are then run under the same conditions, and the base is torn down last.
    void TearDown() override {
        // A window that the test or its parent has already destroyed leaves a null QPointer, and
        // deleting null does nothing.
        for (QPointer<QWidget> &w : fenetres)
            delete w.data();
        QCoreApplication::processEvents();
        ClearInfoParamsSession();
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        if (FDonneesAvant.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", FDonneesAvant);
        PgDossierTest::TearDown();
    }

    void Exec(const QString &sql) { db->ExecuteDirect(sql); }
    // Gives the first column of the first row. No row and a NULL both come back as an empty
    // string, so a test that must tell them apart needs a count or a coalesce in its query.
    QString Texte(const QString &sql) {
        auto q = TKvPgSql::CreateRead(sql, true);
        q->Execute();
        return q->Eof() || q->AsIsNull(0) ? QString() : q->AsString(0);
    }
    // Same reading for a statement that contains an :id parameter.
    QString Texte(const QString &sql, const TGUID &id) {
        auto q = TKvPgSql::CreateRead(sql, true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
        return q->Eof() || q->AsIsNull(0) ? QString() : q->AsString(0);
    }

    // A treasury document of a category, dated that many days before today.
    TGUID Document(const char *cat, int typex, double ttc, double paye, int joursAvant = 0,
                   const char *numero = "OP-1") {
        // The identifier is made here rather than by the database, so it can be returned without
        // reading the row back.
        const TGUID id = TGUID::New();
        // The date is midnight on the database's clock: joursAvant 0 is today, 1 yesterday, and a
        // negative value lies ahead. The exercise comes from periode and not from this date, so a
        // document dated outside 2026 is still filed under it.
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, mag_id, "
                "ttc, montantpaye) values (:id, :typex, :cat, :per, :num, "
                "date_trunc('day', localtimestamp) - make_interval(days => :jours), :mag, :ttc, :paye)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(G(cat));
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("num"))->SetAsString(QString::fromUtf8(numero));
        q->ParamByName(QStringLiteral("jours"))->SetAsInteger(joursAvant);
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(G(Magasin1));
        q->ParamByName(QStringLiteral("ttc"))->SetAsDouble(ttc);
        q->ParamByName(QStringLiteral("paye"))->SetAsDouble(paye);
        q->Execute();
        return id;
    }

    // A saved transfer: the sender pays out, the receiver takes it in, one link.
    std::pair<TGUID, TGUID> Transfert(const char *catExp, const char *catDes, double montant,
                                      int joursAvant = 0) {
        // Money out goes to montantpaye and money in to ttc. Transfert(OperA, OperB, 100) gives a
        // sender with ttc 0 and montantpaye 100, and a receiver with ttc 100 and montantpaye 0.
        const TGUID exp = Document(catExp, 18, 0, montant, joursAvant, "TR-EXP");
        const TGUID des = Document(catDes, 18, montant, 0, joursAvant, "TR-DES");
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lienfact (codeperiode_id, codefactcopie_id, codefactcolle_id) "
                           "values (:per, :exp, :des)"),
            true);
        // The link holds the sender in codefactcopie_id and the receiver in codefactcolle_id; the
        // returned pair keeps that order.
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("exp"))->SetAsGuid(exp);
        q->ParamByName(QStringLiteral("des"))->SetAsGuid(des);
        q->Execute();
        return {exp, des};
    }

    // Removed with the fixture object, after TearDown has pointed the environment variable
    // elsewhere.
    QTemporaryDir FDonnees;
    QByteArray FDonneesAvant;
    TGUID periode;
    std::shared_ptr<FakeGroup> group;
    // Lives as long as the fixture, so it still exists while TearDown deletes the windows.
    TScriptedPrompts prompts;
    // A test adds each window it creates here, so that the window is destroyed even when an
    // assertion ends the test early.
    QList<QPointer<QWidget>> fenetres;
};

} // namespace tresorerie_essai
