// The account cards: their text and wrapping on a chart given by the caller, the cache over the
// real chart (reloaded after two minutes on an injected clock, after Invalider, never after
// DefinirComptes), loading inside the caller's transaction without harming it, and the hint
// services of the lower areas that the accounting area serves once loaded.

#include "accounting/HintComptes.h"
#include "data/KvPgSql.h"
#include "framework/IndiceCompte.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "tests/accounting/ComptaFixture.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

TInfoCompte Compte(const char *ANumero, const char *ALibelle, int AClasse, const char *ANature = "",
                   const char *AParent = "", bool AActif = true) {
    TInfoCompte c;
    c.Numero = QString::fromUtf8(ANumero);
    c.Libelle = QString::fromUtf8(ALibelle);
    c.Classe = AClasse;
    c.Nature = QString::fromUtf8(ANature);
    c.Parent = QString::fromUtf8(AParent);
    c.Actif = AActif;
    return c;
}

class HintComptesFixe : public ::testing::Test {
protected:
    void SetUp() override { TComptaHintComptes::Reinitialiser(); }
    void TearDown() override {
        TComptaHintComptes::Reinitialiser();
        TComptaHintComptes::DefinirHorloge({});
    }
};

TEST_F(HintComptesFixe, CardsOfTheChart) {
    TInfoCompte client = Compte("411", "Clients", 4, "T", "41");
    client.Auxiliaire = client.Lettrable = true;
    client.Documentation = QStringLiteral("Créances clients.\n\nLettrer chaque facture.");
    TInfoCompte banque = Compte("512", "Banques", 5, "A", "51");
    banque.Rapprochable = banque.Analytique = true;
    TInfoCompte ordre = Compte("90", "Engagements hors bilan", 9);
    TInfoCompte sans = Compte("08", "Compte sans classe", 0, "X", "", false);
    // A later duplicate number replaces the earlier one.
    TComptaHintComptes::DefinirComptes({Compte("411", "Ancien libellé", 4),
                                        Compte("41", "Clients et comptes rattachés", 4), client, banque,
                                        ordre, sans});
    struct Cas {
        const char *numero;
        QString carte;
    };
    const Cas cas[] = {
        {"  411 ", QStringLiteral("411 — Clients") + CRLF + QStringLiteral("Classe 4 : comptes de tiers") +
                       CRLF + QStringLiteral("Compte parent : 41 Clients et comptes rattachés") + CRLF +
                       QStringLiteral("Nature : Tiers · auxiliaire · lettrable") + CRLF + CRLF +
                       QStringLiteral("Créances clients.") + CRLF + CRLF +
                       QStringLiteral("Lettrer chaque facture.")},
        // A parent that is not in the chart: its number alone.
        {"512", QStringLiteral("512 — Banques") + CRLF + QStringLiteral("Classe 5 : comptes financiers") +
                    CRLF + QStringLiteral("Compte parent : 51") + CRLF +
                    QStringLiteral("Nature : Actif · rapprochable · analytique")},
        {"90", QStringLiteral("90 — Engagements hors bilan") + CRLF + QStringLiteral("Classe 9")},
        // Class 0 has no line; an unknown nature shows as it is; an inactive account says so.
        {"08", QStringLiteral("08 — Compte sans classe") + CRLF + QStringLiteral("Nature : X") + CRLF +
                   QStringLiteral("Compte inactif : il ne reçoit plus d'écritures.")},
        {"999", QStringLiteral("999 — compte absent du plan comptable")},
        {"   ", QString()},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TComptaHintComptes::Texte(QString::fromUtf8(c.numero)).toStdString(), c.carte.toStdString())
            << c.numero;
}

TEST_F(HintComptesFixe, WrappingAtSeventyCharacters) {
    const QString mot150 = QString(150, u'x');
    struct Cas {
        QString texte;
        QStringList lignes;
    };
    const QString soixanteDix = QString(69, u'a') + u'b';
    const Cas cas[] = {
        // One long word: cut every 70 characters.
        {mot150, {QString(70, u'x'), QString(70, u'x'), QString(10, u'x')}},
        // The last space among the first 71 characters; the rest starts after the blanks.
        {soixanteDix + QStringLiteral("   suite"), {soixanteDix, QStringLiteral("suite")}},
        {QStringLiteral("mot ") + QString(80, u'y'),
         {QStringLiteral("mot"), QString(70, u'y'), QString(10, u'y')}},
        // Blank lines stay; CR LF and lone CR are line breaks; right ends are trimmed.
        {QStringLiteral("un  \r\n\r\ndeux\rtrois"),
         {QStringLiteral("un"), QString(), QStringLiteral("deux"), QStringLiteral("trois")}},
        // A space in first position is no place to cut.
        {u' ' + QString(75, u'z'), {u' ' + QString(69, u'z'), QString(6, u'z')}},
    };
    for (const Cas &c : cas) {
        const QString texte = TComptaHintComptes::Envelopper(c.texte);
        EXPECT_EQ(texte.split(CRLF), c.lignes) << c.texte.toStdString();
        for (const QString &ligne : texte.split(CRLF))
            EXPECT_LE(ligne.size(), 70);
    }
}

class HintComptesBase : public ComptaDossierTest {
protected:
    void SetUp() override {
        ComptaDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TComptaHintComptes::Reinitialiser();
        TComptaHintComptes::DefinirHorloge([this] { return FTemps; });
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp, "
                           "estlettrable, documentation) "
                           "VALUES ('41', 'Clients et comptes rattachés', 4, 'T', NULL, false, NULL),"
                           " ('411', 'Clients', 4, 'T', '41', true, '  Suivi par tiers.  ')"));
    }
    void TearDown() override {
        TComptaHintComptes::Reinitialiser();
        TComptaHintComptes::DefinirHorloge({});
        ComptaDossierTest::TearDown();
    }
    void Renommer(const char *ALibelle) {
        db->ExecuteDirect(QStringLiteral("UPDATE comptacomptes SET libcompte = '%1' WHERE cpnumero = '41'")
                              .arg(QLatin1String(ALibelle)));
    }
    QString Premiere(const char *ANumero) {
        return TComptaHintComptes::Texte(QLatin1String(ANumero)).split(CRLF)[0];
    }
    int64_t FTemps = 1000000;
};

TEST_F(HintComptesBase, TheCacheIsReadAgainAfterTwoMinutesOrInvalider) {
    EXPECT_EQ(TComptaHintComptes::Texte(QStringLiteral("411")),
              QStringLiteral("411 — Clients") + CRLF + QStringLiteral("Classe 4 : comptes de tiers") + CRLF +
                  QStringLiteral("Compte parent : 41 Clients et comptes rattachés") + CRLF +
                  QStringLiteral("Nature : Tiers · lettrable") + CRLF + CRLF +
                  QStringLiteral("Suivi par tiers."));
    Renommer("Clients divers");
    FTemps += TComptaHintComptes::DelaiRechargementMs - 1;
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients et comptes rattachés"));
    FTemps += 1;
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients divers"));
    Renommer("Clients groupe");
    TComptaHintComptes::Invalider();
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients groupe"));

    // Accounts given by the caller stay, whatever the clock or Invalider.
    TComptaHintComptes::DefinirComptes({Compte("41", "Donné", 4)});
    Renommer("Relu");
    TComptaHintComptes::Invalider();
    FTemps += 10 * TComptaHintComptes::DelaiRechargementMs;
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Donné"));
    EXPECT_EQ(Premiere("411"), QStringLiteral("411 — compte absent du plan comptable"));
}

TEST_F(HintComptesBase, ReadingInsideTheCallersTransaction) {
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients et comptes rattachés"));
    Renommer("Clients divers");
    TComptaHintComptes::Invalider();
    // A failed transaction: the previous cache, and the transaction is left as it was.
    db->BeginTransaction();
    EXPECT_THROW(db->ExecuteDirect(QStringLiteral("SELECT 1/0")), std::exception);
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients et comptes rattachés"));
    db->RollBackTransaction();
    // A sound transaction: the read happens and the transaction goes on, its own work kept.
    db->BeginTransaction();
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('53', 'Caisse')"));
    EXPECT_EQ(Premiere("53"), QStringLiteral("53 — Caisse"));
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients divers"));
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('531', 'Caisse siège')"));
    db->EndTransaction();
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT count(*)::int FROM comptacomptes WHERE cpnumero LIKE '53%'"), true);
    q->Execute();
    EXPECT_EQ(q->AsInt32(0), 2);
}

TEST_F(HintComptesBase, AFailingReadKeepsThePreviousCacheAndLeavesTheTransactionUsable) {
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients et comptes rattachés"));
    TErreursEnregistrees erreurs;
    // the dossier's owner renames a column the read needs, for a while
    ExecAdmin("ALTER TABLE comptacomptes RENAME COLUMN documentation TO doc_ancienne");
    db->BeginTransaction();
    TComptaHintComptes::Invalider();
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients et comptes rattachés"));
    EXPECT_FALSE(erreurs.Rapports.isEmpty());
    EXPECT_NO_THROW(db->ExecuteDirect(QStringLiteral("SELECT 1")));
    db->RollBackTransaction();
    ExecAdmin("ALTER TABLE comptacomptes RENAME COLUMN doc_ancienne TO documentation");
    // The failed read waits for the next delay too.
    TComptaHintComptes::Texte(QStringLiteral("41"));
    Renommer("Clients divers");
    EXPECT_EQ(Premiere("41"), QStringLiteral("41 — Clients et comptes rattachés"));
}

TEST_F(HintComptesBase, LowerAreasShowTheCards) {
    const QString attendu = QStringLiteral("41 — Clients et comptes rattachés") + CRLF +
                            QStringLiteral("Classe 4 : comptes de tiers") + CRLF +
                            QStringLiteral("Nature : Tiers");
    ASSERT_NE(KvHintComptes::Fournisseur(), nullptr);
    EXPECT_EQ(KvHintComptes::Fournisseur()->HintCompte(QStringLiteral("41")), attendu);

    TKv7PgSqlGridView vue;
    vue.SetDatabase(db.get());
    vue.SetSQL({QStringLiteral("SELECT cpnumero, libcompte FROM comptacomptes ORDER BY cpnumero")});
    TGridColumn *numero = vue.CreateColumn();
    numero->SetName(vue.objectName() + QStringLiteral("cpnumero"));
    TGridColumn *libelle = vue.CreateColumn();
    libelle->SetName(vue.objectName() + QStringLiteral("libcompte"));
    vue.FillGrid(true);
    QString avant = QStringLiteral("autre");
    vue.OnGetCellHint = [&avant](TGridTableView *, TGridColumn *, int, QString &hint) { hint = avant; };
    IndiceCompte().Brancher({numero, nullptr});
    EXPECT_TRUE(vue.OptionsBehavior().CellHints);
    QString hint;
    vue.OnGetCellHint(&vue, numero, 0, hint);
    EXPECT_EQ(hint, attendu);
    // Other columns keep the hint they had; no record leaves it untouched.
    hint.clear();
    vue.OnGetCellHint(&vue, libelle, 0, hint);
    EXPECT_EQ(hint, avant);
    hint = QStringLiteral("inchangé");
    avant = hint;
    vue.OnGetCellHint(&vue, numero, -1, hint);
    EXPECT_EQ(hint, QStringLiteral("inchangé"));
}

} // namespace
