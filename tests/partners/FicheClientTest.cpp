// The third-party record over a real dossier: codes drawn from the category's format and
// counter, the form laid out by kind, validity dates, the checks before a save, deletion from
// the window, the opening balances, the commercial link, the photo and the entry procedures.

#include "partners/FicheClient.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/MainRibbon.h"
#include "stock/ListeArtFour.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

// Identifiers are kept as text constants so that one constant can be put into SQL strings and,
// through this function, compared with the TGUID values the form returns.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// Categories of third parties: kind, code format, account number.
const char *const CatClients = "0190bbbb-0000-7000-8001-000000000001";  // 1, CLT####, 411000
const char *const CatVip = "0190bbbb-0000-7000-8001-000000000002";      // 1, VIP-###
// The seeded format is three spaces, not an empty or null one. FicheClientCodes expects such a
// category to be numbered CL##### all the same.
const char *const CatBlanche = "0190bbbb-0000-7000-8001-000000000003";  // 1, blank format
const char *const CatFour = "0190bbbb-0000-7000-8001-000000000004";     // 2, FR####
const char *const CatMagasins = "0190bbbb-0000-7000-8001-000000000005"; // 4
const char *const CatEmployes = "0190bbbb-0000-7000-8001-000000000006"; // 7
const char *const CatTransp = "0190bbbb-0000-7000-8001-000000000007";   // 10
// The first account is seeded as "Compte principal" and the second as "Cautions". The grid orders
// them by name, so record 0 is Compte2 and record 1 is Compte1, the reverse of the constants.
const char *const Compte1 = "0190bbbb-0000-7000-8003-000000000001";
const char *const Compte2 = "0190bbbb-0000-7000-8003-000000000002";
// Both are seeded as third parties of kind 7 with iscommercial set, which is what makes them
// eligible for the commercial link.
const char *const Com1 = "0190bbbb-0000-7000-8004-000000000001";
const char *const Com2 = "0190bbbb-0000-7000-8004-000000000002";
const char *const Existant = "0190bbbb-0000-7000-8005-000000000001"; // a client of CatClients, code C1
// SetUp makes this the session user, so it is the value expected in iduser_id of a row the form
// creates.
const char *const Utilisateur = "0190bbbb-0000-7000-8006-000000000001";

// Encodes an 8 by 8 image of one colour in memory. The photo test encodes the same colour a second
// time and compares the md5 with the stored bytes, so it relies on the encoding giving the same
// bytes for the same colour.
QByteArray Png(QRgb ACouleur) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(ACouleur);
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return octets;
}

// Fixture for the tests that need the database. SetUp replaces the third-party tables with a small
// known set, Ouvrir and Nouveau open the form on it, the static helpers imitate typing and
// choosing, and the SQL helpers read back what was really written. Expected counts and codes in
// the tests depend on this seed: three clients, two accounts and counters at zero.
class FicheClient : public PgDossierTest {
protected:
    // A skip or a fatal failure in the base SetUp only returns from the base method, so it has to
    // be tested here before the database is used.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows that point to third parties go before the client rows, and those before their
        // categories, so that no row is left pointing to a deleted one. Emptying compteur_code
        // makes the next number of a format 1, which is why tests can expect CLT0001.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM lienclicom; DELETE FROM media_client; DELETE FROM facture WHERE typex = 12;"
            "DELETE FROM client; DELETE FROM catcomptecli; DELETE FROM catclient; DELETE FROM compteur_code;"
            "DELETE FROM catfacture WHERE typex = 12; DELETE FROM catprix; DELETE FROM reglement;"
            "DELETE FROM magazin;"));
        // The format decides the code proposed for a category: a run of # is replaced by the
        // number padded with zeros to the length of the run, so CLT#### with number 7 gives
        // CLT0007.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO catclient (id, categorie, typex, fmtcode, cpnumero) VALUES"
                " ('%1', 'Clients', 1, 'CLT####', '411000'), ('%2', 'Clients VIP', 1, 'VIP-###', '411100'),"
                " ('%3', 'Clients divers', 1, '   ', ''), ('%4', 'Fournisseurs', 2, 'FR####', '401000'),"
                " ('%5', 'Magasins', 4, 'MG##', ''), ('%6', 'Employés', 7, 'EMP###', '425000'),"
                " ('%7', 'Transporteurs', 10, 'TR###', '');")
                .arg(QLatin1String(CatClients), QLatin1String(CatVip), QLatin1String(CatBlanche),
                     QLatin1String(CatFour), QLatin1String(CatMagasins), QLatin1String(CatEmployes),
                     QLatin1String(CatTransp)));
        // Two document categories of kind 12 carry the opening balances, and each account points
        // to its own through catfactinit_id. The three clients are the two commercials and
        // Existant. The code C1 does not have the form CLT####, so it takes no number from the
        // automatic codes of its category.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES"
                " ('0190bbbb-0000-7000-8002-000000000001', 'SI principal', 12, 'SIA-####'),"
                " ('0190bbbb-0000-7000-8002-000000000002', 'SI cautions', 12, 'SIB-####');"
                "INSERT INTO catcomptecli (id, categorie, catfactinit_id) VALUES"
                " ('%1', 'Compte principal', '0190bbbb-0000-7000-8002-000000000001'),"
                " ('%2', 'Cautions', '0190bbbb-0000-7000-8002-000000000002');"
                "INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id, iscommercial) VALUES"
                " ('%3', 'COM1', 'ALI COMMERCIAL', 7, '%5', true), ('%4', 'COM2', 'BADR COMMERCIAL', 7, "
                "'%5', true),"
                " ('%6', 'C1', 'CLIENT EXISTANT', 1, '%7', false);"
                "INSERT INTO catprix (categorie) VALUES ('Détail'); INSERT INTO reglement (modereglement) "
                "VALUES "
                "('Espèces'); INSERT INTO magazin (nom) VALUES ('Central');")
                .arg(QLatin1String(Compte1), QLatin1String(Compte2), QLatin1String(Com1), QLatin1String(Com2),
                     QLatin1String(CatEmployes), QLatin1String(Existant), QLatin1String(CatClients)));
        // The user session is not owned by the fixture, so the former user is kept and TearDown
        // puts it back; otherwise a later test would run under this one's user.
        FUtilisateurAvant = InfoUserDossier()->IDUser();
        InfoUserDossier()->SetIDUser(G(Utilisateur));
    }
    // The window goes first, while the base fixture has not yet been torn down, and pending events
    // are run before the session user is restored. If the test already deleted or closed the
    // window, the QPointer may be null, and deleting null does nothing.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        if (InfoUserDossier())
            InfoUserDossier()->SetIDUser(FUtilisateurAvant);
        PgDossierTest::TearDown();
    }

    // Opens the form on a record, or on a new one when AId is empty. With a null ACat the category
    // is left unset and has to come from the row. The member window keeps only the last form
    // opened, so a test that opens several deletes the former one first; TearDown would not reach
    // it.
    TFrKvFicheClient *Ouvrir(const TGUID &AId, const char *ACat) {
        TFicheClientInfoParams p;
        p.SetId(AId);
        if (ACat)
            p.SetCodeCat(G(ACat));
        window = TFoBase::Create<TFoKvFicheClient>(nullptr, &p, false,
                                                   InfoParamsClassOf<TFicheClientInfoParams>());
        QCoreApplication::processEvents(); // the commercial's key is applied after the event
        return window->FicheFrame();
    }
    // An empty id is what marks the record as new; the category then gives its kind and its code
    // format.
    TFrKvFicheClient *Nouveau(const char *ACat) { return Ouvrir(TGUID::Empty(), ACat); }

    // What the user does.
    static void Taper(QLineEdit *e, const QString &t) {
        // Key events are used rather than setText so that the editor treats the text as user
        // input, with its length limit and its change to capitals.
        e->setFocus();
        e->selectAll();
        // The backspace removes the selected text. Without it an empty t would change nothing,
        // since keyClicks sends no key for an empty string, and the case of a cleared code would
        // not be tested.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }
    // A line edit emits editingFinished on Enter or when it loses focus, and Taper causes neither.
    // The signal is emitted by hand because the form checks the typed code at that moment.
    static void TaperCode(TFrKvFicheClient *f, const QString &t) {
        Taper(f->Code(), t);
        emit f->Code()->editingFinished();
    }
    // Selects an entry by its text. An ASSERT in a helper only leaves the helper: the failure is
    // recorded, but the calling test goes on.
    static void Choisir(TKvComboBox *c, const QString &texte) {
        const int i = c->findText(texte);
        ASSERT_GE(i, 0) << texte.toStdString();
        c->setCurrentIndex(i);
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so it is
        // added here to run the form's reaction to a choice.
        emit c->activated(i);
    }
    // A balance typed in the grid, as the cell editor writes it.
    static void TaperSolde(TFrKvFicheClient *f, int ARecord, double AValeur) {
        // ARecord is the index in the data, not the position on screen. The column is found by its
        // title and the row through RowToRecord, so the helper keeps working when columns are
        // moved or rows are sorted.
        QAbstractItemModel *m = f->View()->Table()->model();
        int col = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Solde initial"))
                col = c;
        ASSERT_GE(col, 0);
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (f->View()->DataController()->RowToRecord(r) == ARecord)
                row = r;
        ASSERT_GE(row, 0);
        // A false return from setData means the model refused the value. It is made a failure here
        // so that a balance that was never entered does not show up later as a wrong total.
        ASSERT_TRUE(m->setData(m->index(row, col), AValeur, Qt::EditRole));
    }

    // Returns the first column of the first row as text. A query without rows gives "<aucune>",
    // which cannot be mistaken for an empty or null value. Booleans are compared as "True" in the
    // tests.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // toInt gives 0 for text that is not a number, so a result of 0 does not tell a counter at
    // zero from one without a usable value.
    int Compteur(const char *AFormat) {
        return Valeur(QStringLiteral("SELECT compteur_lire('%1')").arg(QLatin1String(AFormat))).toInt();
    }
    // Lists the live opening balances of a third party as "Cautions=0,Compte principal=1500",
    // sorted by account so that the text can be compared whole. A balance is tied to its account
    // through the document category, so an account whose catfactinit_id is null cannot appear.
    QString Soldes(const TGUID &ACli) {
        return Valeur(
            QStringLiteral("SELECT string_agg(cc.categorie || '=' || f.ttc::text, ',' ORDER BY "
                           "cc.categorie) FROM facture f JOIN catcomptecli cc ON cc.catfactinit_id = "
                           "f.codecat_id WHERE f.typex = 12 AND f.datesuppression IS NULL AND "
                           "f.codecli_id = '%1'")
                .arg(GuidToText(ACli)));
    }
    // Gives an empty string when no live link exists. Two live links would be joined by a comma,
    // so comparing with a single id also proves that there is only one.
    QString Commercial(const TGUID &ACli) {
        return Valeur(
            QStringLiteral("SELECT coalesce(string_agg(commercial_id::text, ','), '') FROM lienclicom "
                           "WHERE codecli_id = '%1' AND datesuppression IS NULL")
                .arg(GuidToText(ACli)));
    }
    // Resets the error flag first, since a refused save leaves it set and the next result would be
    // wrong. The answer means "no error", not "a row was written": an untouched new record is not
    // saved and raises no error either.
    bool Sauver(TFrKvFicheClient *f) {
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }

    // Collects the errors raised during a test. Montres() supplies the explanation when a save
    // fails unexpectedly, and Rapports lets a test require that nothing was reported.
    TErreursEnregistrees erreurs;
    // A QPointer becomes null when the window is destroyed, so tests may delete it themselves
    // without a second deletion in TearDown.
    QPointer<TFoKvFicheClient> window;
    // The session user found by SetUp, which TearDown restores.
    TGUID FUtilisateurAvant;
};

// ---------------------------------------------------------------------------------------------
// Codes

struct CasCode {
    const char *Categorie;
    const char *Format; // the counter the category uses
    const char *Proposition;
};
// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// CasCode. Without it a failing case would be shown as raw bytes instead of its code.
void PrintTo(const CasCode &c, std::ostream *os) {
    *os << c.Proposition;
}
// WithParamInterface is added rather than TestWithParam because FicheClient already brings in the
// GoogleTest base class, and TestWithParam would bring in a second one.
class FicheClientCodes : public FicheClient, public ::testing::WithParamInterface<CasCode> {};

TEST_P(FicheClientCodes, TheProposalMovesNoCounterTheFirstSaveDrawsOneNumberAndLaterSavesNone) {
    const CasCode c = GetParam();
    // Brings the counter of the format to 6 before the form opens, so the proposal must be number
    // 7 and a number drawn too early shows up as 7 in the counter.
    db->ExecuteDirect(
        QStringLiteral("SELECT next_code_format('', '%1', 6, '', now())").arg(QLatin1String(c.Format)));
    TFrKvFicheClient *f = Nouveau(c.Categorie);
    // The proposal is the next number formatted but not taken: a counter at 6 with #### gives
    // 0007, and with ### gives 007.
    EXPECT_EQ(f->Code()->Text(), QString::fromLatin1(c.Proposition));
    EXPECT_TRUE(f->AutoCodeClient());
    EXPECT_EQ(Compteur(c.Format), 6) << "showing a proposal draws nothing";

    // Typed in small letters on purpose: the row is expected to hold SARL NOUVELLE, the form the
    // editor gives the name.
    Taper(f->RaisonSociale(), QStringLiteral("sarl nouvelle"));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    EXPECT_EQ(Compteur(c.Format), 7);
    const TGUID id = f->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty()) << "the saved row becomes the record";
    // In SQL a concatenation with a null part is null as a whole, so this comparison also proves
    // that the code, the name and the creator were all filled in.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT codeclient || '/' || raisonsociale || '/' || iduser_id FROM client "
                              "WHERE id = '%1'")
                   .arg(GuidToText(id))),
        QString::fromLatin1(c.Proposition) + QStringLiteral("/SARL NOUVELLE/") + QLatin1String(Utilisateur));

    Taper(f->RaisonSociale(), QStringLiteral("SARL RENOMMEE"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Compteur(c.Format), 7) << "a second save draws no number";
    // Both names begin with SARL, so a count of 1 proves that the second save changed the existing
    // row instead of inserting another.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM client WHERE raisonsociale LIKE 'SARL%'")), "1");
}

// The second field is the counter really used. For the category with the blank format it is
// CL#####, whose five places turn number 7 into CL00007.
INSTANTIATE_TEST_SUITE_P(Formats, FicheClientCodes,
                         ::testing::Values(CasCode{CatClients, "CLT####", "CLT0007"},
                                           CasCode{CatBlanche, "CL#####", "CL00007"},
                                           CasCode{CatVip, "VIP-###", "VIP-007"}));

TEST_F(FicheClient, ATypedCodeIsCheckedAgainstLiveThirdPartiesOfTheSameKind) {
    // F1 is live but of kind 2, and OLD is of kind 1 but deleted. Each differs from a true
    // duplicate in one respect only, so a check that ignored the kind or the deletion date would
    // fail here.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO client (codeclient, raisonsociale, typex, datesuppression) VALUES "
                       "('F1', 'FOURNISSEUR', 2, NULL), ('OLD', 'SUPPRIME', 1, now())"));
    // The cases run in this order on one open form, so each starts from the state the former left.
    // The last one clears NEUF, a code typed by hand, and must bring the automatic code back.
    struct {
        const char *Saisi;
        const char *Attendu; // empty: the proposal
        bool Auto;
    } cas[] = {
        {"C1", "", true},                        // a live client of the same kind has it
        {"F1", "F1", false},                     // only a supplier has it
        {"OLD", "OLD", false},                   // its owner is deleted
        {"NEUF", "NEUF", false}, {"", "", true}, // cleared: a new proposal
    };
    TFrKvFicheClient *f = Nouveau(CatClients);
    // Kept for the whole loop: no number is drawn while typing, so the proposal that replaces a
    // refused or cleared code is the same one.
    const QString proposition = f->Code()->Text();
    for (const auto &c : cas) {
        // Created again for each case, so that Asked() holds only the questions of that case.
        TScriptedPrompts questions;
        TaperCode(f, QString::fromLatin1(c.Saisi));
        const QString attendu = *c.Attendu ? QString::fromLatin1(c.Attendu) : proposition;
        EXPECT_EQ(f->Code()->Text(), attendu) << c.Saisi;
        // The field of the row is checked as well as the editor, because a code replaced only on
        // screen would leave the refused one to be saved.
        EXPECT_EQ(f->Clients().FieldByName(QStringLiteral("CODECLIENT"))->AsString(), attendu) << c.Saisi;
        EXPECT_EQ(f->AutoCodeClient(), c.Auto) << c.Saisi;
        // A duplicate is replaced by the proposal, and the user is told which code took its place.
        const bool double_ = QLatin1String(c.Saisi) == QLatin1String("C1");
        ASSERT_EQ(questions.Asked().size(), double_ ? 1 : 0) << c.Saisi;
        if (double_) {
            EXPECT_EQ(questions.Asked().first().Text,
                      QStringLiteral("Le code « C1 » est déjà pris par un autre tiers de ce type : le code "
                                     "proposé « %1 » le remplace.")
                          .arg(proposition));
        }
    }
    EXPECT_TRUE(erreurs.Rapports.isEmpty());

    // The existing record keeps its own code: it is not a duplicate of itself.
    delete window.data();
    // Opened without a category, so this part also relies on the one stored in the row.
    f = Ouvrir(G(Existant), nullptr);
    TaperCode(f, QStringLiteral("C1"));
    EXPECT_EQ(f->Code()->Text(), QStringLiteral("C1"));
    EXPECT_FALSE(f->AutoCodeClient());
}

// A code another user gave a third party of the same kind after it was typed here: the save is
// refused in French before the server's unique code refuses it, nothing is written and the input
// stays to be corrected; the database itself never takes a second live third party of one code.
TEST_F(FicheClient, ACodeTakenSinceItWasTypedIsRefusedAtTheSave) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    TaperCode(f, QStringLiteral("C9"));
    Taper(f->RaisonSociale(), QStringLiteral("sarl tardive"));
    // Inserted after TaperCode, whose check found C9 free. Only a second check at the save can
    // find this row.
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO client (codeclient, raisonsociale, typex) VALUES ('C9', 'AUTRE POSTE', 1)"));
    TScriptedPrompts questions;
    EXPECT_FALSE(Sauver(f));
    ASSERT_EQ(questions.Asked().size(), 1);
    EXPECT_EQ(
        questions.Asked().first().Text,
        QStringLiteral("Le code « C9 » est déjà pris par un autre tiers de ce type : le tiers n'est pas "
                       "enregistré. Choisissez un autre code."));
    // The name is searched for in capitals, as the editor shows it; the small letters typed above
    // would find no row even if the save had gone through.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM client WHERE raisonsociale = 'SARL TARDIVE'")),
              "0");
    EXPECT_EQ(f->Code()->Text(), QStringLiteral("C9"));
    EXPECT_EQ(f->RaisonSociale()->text(), QStringLiteral("SARL TARDIVE"));
    // Goes straight to the server, past the checks of the form, to show that the uniqueness of a
    // live code within a kind does not depend on them.
    EXPECT_THROW(db->ExecuteDirect(QStringLiteral(
                     "INSERT INTO client (codeclient, raisonsociale, typex) VALUES ('C9', 'TROISIEME', 1)")),
                 std::exception);

    // The refused form stays usable: with another code the same input is saved, without typing the
    // name again.
    TaperCode(f, QStringLiteral("C10"));
    EXPECT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT codeclient FROM client WHERE raisonsociale = 'SARL TARDIVE'")),
              "C10");
}

// A counter behind a code typed by hand: the save passes over the number that code holds.
TEST_F(FicheClient, AnAutomaticCodeSkipsTheNumbersOfCodesTypedByHand) {
    // The counter of CLT#### is still at zero while numbers 1 and 2 are already used. The save
    // must therefore pass over CLT0001 and CLT0002 and store CLT0003.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO client (codeclient, raisonsociale, typex) VALUES ('CLT0001', "
                       "'A LA MAIN', 1), ('CLT0002', 'A LA MAIN AUSSI', 1)"));
    TFrKvFicheClient *f = Nouveau(CatClients);
    EXPECT_TRUE(f->AutoCodeClient());
    Taper(f->RaisonSociale(), QStringLiteral("sarl compteur"));
    TScriptedPrompts questions;
    ASSERT_TRUE(Sauver(f));
    // Passing over used numbers raises no question, unlike a duplicate typed by the user, for
    // which a message is expected.
    EXPECT_TRUE(questions.Asked().isEmpty());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT codeclient FROM client WHERE raisonsociale = 'SARL COMPTEUR'")),
              "CLT0003");
}

// A name longer than its column is cut at the column's length, typed or pasted, and the user is
// told once what the editor keeps; what is saved is what the editor shows.
TEST_F(FicheClient, ATextBeyondTheColumnsLengthIsCutWithAWord) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    const QString long300 = QString(300, QLatin1Char('a'));
    // The expected text is 80 letters in capitals, so the cut and the change of case are tested
    // together.
    const QString attendu = QString(80, QLatin1Char('A'));
    TScriptedPrompts questions;
    Taper(f->RaisonSociale(), long300);
    EXPECT_EQ(f->RaisonSociale()->text(), attendu);
    ASSERT_EQ(questions.Asked().size(), 1) << "told once, not at every key";
    EXPECT_EQ(
        questions.Asked().first().Text,
        QStringLiteral("Ce champ accepte 80 caractères au plus : la suite du texte n'a pas été retenue."));
    // Pasted again after a correction: told again.
    QTest::keyClick(f->RaisonSociale(), Qt::Key_Backspace);
    // insert() adds the text in one step, as a paste does. After the backspace 79 characters
    // remain, so only one of the 300 new ones fits and the text is again the full 80.
    f->RaisonSociale()->insert(long300);
    EXPECT_EQ(f->RaisonSociale()->text(), attendu);
    EXPECT_EQ(questions.Asked().size(), 2);
    ASSERT_TRUE(Sauver(f));
    // Reads the column back so that the text shown, cut to 80 characters, and the text stored are
    // proved to be the same.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT raisonsociale FROM client WHERE id = '%1'")
                         .arg(GuidToText(f->InfoParams()->Id()))),
              attendu);
}

TEST_F(FicheClient, ACategoryChangeChangesTheProposalOnlyWhileTheCodeIsAutomatic) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    EXPECT_EQ(f->Code()->Text(), QStringLiteral("CLT0001"));
    Choisir(f->Categorie(), QStringLiteral("Clients VIP"));
    EXPECT_EQ(f->Code()->Text(), QStringLiteral("VIP-001"));
    // The category is held both in the parameters and in the row, and both must follow the list.
    // If only one did, the code could be drawn for one category and the row saved under another.
    EXPECT_EQ(f->InfoParams()->CodeCat(), G(CatVip));
    EXPECT_EQ(f->Clients().FieldByName(QStringLiteral("codecat_id"))->AsGuid(), G(CatVip));

    TaperCode(f, QStringLiteral("MONCODE"));
    Choisir(f->Categorie(), QStringLiteral("Clients"));
    EXPECT_EQ(f->Code()->Text(), QStringLiteral("MONCODE")) << "a code of the user's own stays";

    // The button of the code editor drops the typed code and returns to the proposal. It gives
    // CLT0001 and not a VIP code, because the category was set back to Clients while MONCODE was
    // shown.
    f->Code()->ClickButton(0);
    EXPECT_EQ(f->Code()->Text(), QStringLiteral("CLT0001"));
    EXPECT_TRUE(f->AutoCodeClient());
    Taper(f->RaisonSociale(), QStringLiteral("X"));
    ASSERT_TRUE(Sauver(f));
    // Three proposals were shown for two formats, but only the save draws a number, and only from
    // the category in force at that time. The VIP counter stays at 0 although VIP-001 had been
    // displayed.
    EXPECT_EQ(Compteur("CLT####"), 1);
    EXPECT_EQ(Compteur("VIP-###"), 0);
}

// ---------------------------------------------------------------------------------------------
// Layout by kind, combos, validity

TEST_F(FicheClient, TheFormIsLaidOutByKind) {
    // One line per kind, each flag giving the expected visibility of one group or item. A new flag
    // needs its column here, its value in the four lines and its check in the loop below.
    struct {
        const char *Categorie;
        int Kind;
        bool Fiscal, Commercial, Transport, EstCommercial, Tarif, Reglement;
    } cas[] = {
        {CatClients, 1, true, true, false, false, true, true},
        {CatMagasins, 4, false, false, false, false, false, false},
        {CatEmployes, 7, false, false, false, true, false, false},
        {CatTransp, 10, true, true, true, false, false, true},
    };
    for (const auto &c : cas) {
        TFrKvFicheClient *f = Nouveau(c.Categorie);
        // Adds the kind to the failure messages of this turn of the loop; without it they would
        // not tell which line of the table failed.
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(f->InfoParams()->TypeX().value_or(0), c.Kind);
        // The kind comes from the chosen category and must reach the row too, since that is the
        // value saved.
        EXPECT_EQ(f->Clients().FieldByName(QStringLiteral("TYPEX"))->AsInteger(), c.Kind);
        EXPECT_EQ(f->Groupe(QStringLiteral("grpFiscal"))->Visible(), c.Fiscal);
        EXPECT_EQ(f->Item(QStringLiteral("itmCommerciale"))->Visible(), c.Commercial);
        EXPECT_EQ(f->Groupe(QStringLiteral("tabTransporteur"))->Visible(), c.Transport);
        EXPECT_EQ(f->Item(QStringLiteral("itmIsCommercial"))->Visible(), c.EstCommercial);
        EXPECT_EQ(f->Item(QStringLiteral("itmTarif"))->Visible(), c.Tarif);
        EXPECT_EQ(f->Item(QStringLiteral("itmReglement"))->Visible(), c.Reglement);
        EXPECT_EQ(f->Groupe(QStringLiteral("TabFiche"))->ItemIndex(), 0) << "the first tab is shown";
        // Only the categories of the kind are offered.
        for (int i = 0; i < f->Categorie()->ItemCount(); ++i)
            EXPECT_EQ(Valeur(QStringLiteral("SELECT typex FROM catclient WHERE id = '%1'")
                                 .arg(GuidToText(GetComboItemGuid(f->Categorie(), i)))),
                      QString::number(c.Kind));
        // Nouveau overwrites the pointer to the window, so this one is deleted before the next
        // turn.
        delete window.data();
    }
    // Without a live commercial nobody can be linked.
    db->ExecuteDirect(QStringLiteral("UPDATE client SET iscommercial = false WHERE typex = 7"));
    // The same category showed this item in the first line of the table, so the only thing that
    // can hide it now is the absence of a commercial.
    EXPECT_FALSE(Nouveau(CatClients)->Item(QStringLiteral("itmCommerciale"))->Visible());
}

TEST_F(FicheClient, EmptyChoicesReadAucunAndAChoiceIsWrittenToTheRow) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    EXPECT_EQ(f->Tarif()->ItemText(0), QStringLiteral("Aucun tarif"));
    EXPECT_EQ(f->Reglement()->ItemText(0), QStringLiteral("Aucun règlement"));
    EXPECT_EQ(f->Magasin()->ItemText(0), QStringLiteral("Aucun magasin"));
    // Index 0 is the "Aucun magasin" entry checked just above.
    EXPECT_EQ(f->Magasin()->ItemIndex(), 0) << "no store in this session";
    Choisir(f->Tarif(), QStringLiteral("Détail"));
    Choisir(f->Reglement(), QStringLiteral("Espèces"));
    Choisir(f->Magasin(), QStringLiteral("Central"));
    Taper(f->RaisonSociale(), QStringLiteral("AVEC LISTES"));
    ASSERT_TRUE(Sauver(f));
    // The subqueries work because SetUp inserts exactly one price category, one payment mode and
    // one store; a second row in one of those tables would make the query fail. A choice that was
    // not written leaves a null column, and the result is then not True.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT (codecatprix_id = (SELECT id FROM catprix)) AND (codereglement_id = "
                              "(SELECT id FROM reglement)) AND (mag_id = (SELECT id FROM magazin)) FROM "
                              "client WHERE raisonsociale = 'AVEC LISTES'")),
        QStringLiteral("True"));
    // Going back to the empty entry must store null in the row and not keep the former store.
    Choisir(f->Magasin(), QStringLiteral("Aucun magasin"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT mag_id IS NULL FROM client WHERE raisonsociale = 'AVEC LISTES'")),
              QStringLiteral("True"));
}

TEST_F(FicheClient, ValidityEndIsTheStartPlusTheDaysAndATypedEndGivesTheDays) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    // A TDateTime counts in days, so adding 10 to 1 January 2026 gives 11 January.
    const TDateTime debut = DateTime::FromQDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    f->DateDebut()->SetEditValue(debut);
    f->NbJours()->SetEditValue(30);
    EXPECT_EQ(DateTime::ToQDate(f->DateFin()->Date()), QDate(2026, 1, 31));
    // The number of days is kept and the end moves: 11 January plus 30 days is 10 February.
    f->DateDebut()->SetEditValue(debut + 10);
    EXPECT_EQ(DateTime::ToQDate(f->DateFin()->Date()), QDate(2026, 2, 10)) << "the start moves the end";
    // 1 January plus 50 days is 20 February, which is 40 days after the start now set to 11
    // January. Here the days are recomputed and the start stays.
    f->DateFin()->SetEditValue(debut + 50);
    EXPECT_EQ(f->NbJours()->EditValue().toInt(), 40) << "an end typed by the user gives the days";
    // Setting the days from the end must not set off a new computation that moves the end away
    // from what was typed.
    EXPECT_EQ(DateTime::ToQDate(f->DateFin()->Date()), QDate(2026, 2, 20));
}

// ---------------------------------------------------------------------------------------------
// Checks before a save, deletion, entry procedures

TEST_F(FicheClient, AnEmptyRaisonSocialeIsRefusedAndNothingIsWritten) {
    // Two answers are prepared: one for the refused save, one for the check made when the editor
    // is left. Taper does not finish the editing, so typing the spaces asks nothing.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
    TFrKvFicheClient *f = Nouveau(CatClients);
    Taper(f->RaisonSociale(), QStringLiteral("   "));
    EXPECT_FALSE(Sauver(f));
    EXPECT_TRUE(f->InfoParams()->flgError);
    // The three rows are those of the seed: the two commercials and Existant.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM client")), "3");
    EXPECT_EQ(Compteur("CLT####"), 0) << "no number is drawn for a refused record";
    emit f->RaisonSociale()->editingFinished();
    ASSERT_EQ(prompts.Asked().size(), 2);
    for (const TPromptRequest &r : prompts.Asked())
        EXPECT_EQ(r.Text, QStringLiteral("La raison sociale ne peut être nulle, corriger S.V.P"));
}

TEST_F(FicheClient, WithoutASessionUserANewThirdPartyIsRefused) {
    // Replaces the user set by SetUp. TearDown still restores the one that was there before the
    // test.
    InfoUserDossier()->SetIDUser(TGUID::Empty());
    TScriptedPrompts prompts({TPromptResult::OK});
    TFrKvFicheClient *f = Nouveau(CatClients);
    Taper(f->RaisonSociale(), QStringLiteral("SANS CREATEUR"));
    EXPECT_FALSE(Sauver(f));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("aucun utilisateur")));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM client WHERE raisonsociale = 'SANS CREATEUR'")),
              "0");
    // The refusal has to come before the number is drawn, otherwise each refused save would leave
    // a gap in the codes.
    EXPECT_EQ(Compteur("CLT####"), 0);
}

TEST_F(FicheClient, AnUntouchedNewRecordIsNotSaved) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    // Called directly rather than through Sauver, which only reports the error flag. Here both
    // halves count: nothing was saved, and that is not an error.
    EXPECT_FALSE(f->SauverFiche());
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM client")), "3");
    EXPECT_EQ(Compteur("CLT####"), 0);
}

TEST_F(FicheClient, DeletingClosesTheWindowWithAResultOtherThanOkARefusalKeepsIt) {
    {
        // The inner block ends the life of these prepared answers before those of the second part
        // are installed.
        TScriptedPrompts prompts({TPromptResult::No});
        TFrKvFicheClient *f = Ouvrir(G(Existant), nullptr);
        Q_UNUSED(f);
        window->SupprimerClick();
        // mrNone shows that the window was not asked to close after the answer No.
        EXPECT_EQ(window->ModalResult(), mrNone);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression IS NULL FROM client WHERE id = '%1'")
                             .arg(QLatin1String(Existant))),
                  QStringLiteral("True"));
        delete window.data();
    }
    // Through the entry procedure: the deletion closes the modal window and the answer is false.
    TScriptedPrompts prompts({TPromptResult::Yes});
    // FicheClientEdit does not return until its modal window closes, so the click is scheduled
    // before the call and runs in the event loop of that window. The same pattern serves the other
    // tests of modal entry procedures.
    QTimer::singleShot(0, [] {
        if (auto *w = dynamic_cast<TFoKvFicheClient *>(QApplication::activeModalWidget()))
            w->SupprimerClick();
    });
    EXPECT_FALSE(FicheClientEdit(G(Existant)));
    // The row is still there with a deletion date: a third party is marked as deleted, not removed
    // from the table.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression IS NOT NULL FROM client WHERE id = '%1'")
                         .arg(QLatin1String(Existant))),
              QStringLiteral("True"));
}

TEST_F(FicheClient, EntryProceduresOpenTheRecordAndHandTheNewIdBack) {
    // The first id is empty and the second belongs to no row. Both must be refused with the same
    // message, before a window opens.
    for (const TGUID &id : {TGUID::Empty(), G("0190bbbb-0000-7000-8000-00000000dead")}) {
        try {
            FicheClientEdit(id);
            ADD_FAILURE() << "empty identifiers accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("FicheClientEdit ne peut pas être appelée avec des identifiants vides."));
        }
    }
    // Opened on an existing third party without category: the category comes from the row; OK
    // answers true.
    TCustomInfoParams vu;
    QTimer::singleShot(0, [&] {
        if (auto *w = dynamic_cast<TFoKvFicheClient *>(QApplication::activeModalWidget())) {
            vu.assign(*w->InfoParams());
            w->btValider()->click();
        }
    });
    EXPECT_TRUE(FicheClientEdit(G(Existant)));
    EXPECT_EQ(vu.CodeCat(), G(CatClients));
    EXPECT_EQ(vu.Id(), G(Existant));

    // A new one saved with OK hands its id back; closed without saving, the empty GUID.
    QTimer::singleShot(0, [] {
        if (auto *w = dynamic_cast<TFoKvFicheClient *>(QApplication::activeModalWidget())) {
            // setText does not count as typing for Qt, which does not emit textEdited for it. The
            // field of the row and the modified flag are therefore set by hand; left untouched,
            // the new record would not be saved.
            w->FicheFrame()->RaisonSociale()->setText(QStringLiteral("PAR ENTREE"));
            w->FicheFrame()
                ->Clients()
                .FieldByName(QStringLiteral("RAISONSOCIALE"))
                ->SetAsString(QStringLiteral("PAR ENTREE"));
            w->FicheFrame()->SetModifiedByUser(true);
            w->btValider()->click();
        }
    });
    // The category is of kind 2 with format FR####, and its counter starts at zero, hence FR0001/2
    // below.
    const TGUID nouveau = FicheClientNew(G(CatFour));
    ASSERT_FALSE(nouveau.IsEmpty());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT codeclient || '/' || typex FROM client WHERE id = '%1'")
                         .arg(GuidToText(nouveau))),
              QStringLiteral("FR0001/2"));
    QTimer::singleShot(0, [] {
        if (auto *w = dynamic_cast<TFoKvFicheClient *>(QApplication::activeModalWidget()))
            w->close();
    });
    // The empty id tells the caller that nothing was created, so a result has to be tested before
    // it is used.
    EXPECT_TRUE(FicheClientNew(G(CatFour)).IsEmpty());
}

// A category entry of the ribbon's new third-party sub-menus opens this record on a new third
// party of that category, no longer the notice that the feature is coming.
TEST_F(FicheClient, TheRibbonsNewThirdPartyEntryOpensThisRecord) {
    QWidget proprietaire;
    TBarManager manager(&proprietaire);
    TBarButton entree(&manager, QStringLiteral("Fournisseurs"));
    // The entry carries the id of its category as data, and the handler has only the entry to work
    // from.
    entree.SetData(TGUIDItem(G(CatFour)));
    TCustomInfoParams vu;
    // Separates "the window did not open" from "it opened with an empty id", which would look the
    // same in vu.
    bool ouvert = false;
    QTimer::singleShot(0, [&] {
        if (auto *w = dynamic_cast<TFoKvFicheClient *>(QApplication::activeModalWidget())) {
            ouvert = true;
            vu.assign(*w->InfoParams());
            w->close();
        }
    });
    TScriptedPrompts prompts;
    // The handler is a callable that has to be installed beforehand. The ASSERT stops the test
    // rather than calling an empty one.
    ASSERT_TRUE(MenusCategoriesHandlers().NouveauTiers);
    MenusCategoriesHandlers().NouveauTiers(&entree);
    EXPECT_TRUE(ouvert);
    EXPECT_TRUE(vu.Id().IsEmpty());
    EXPECT_EQ(vu.CodeCat(), G(CatFour));
    // A notice would be recorded here as a question, so an empty list proves that none was shown.
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(FicheClient, AjouterSavesAndStartsTheNextOne) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    Taper(f->RaisonSociale(), QStringLiteral("PREMIER"));
    window->btAjouter()->click();
    // After the click the same form holds a fresh record. If the former id stayed, the next save
    // would write over PREMIER instead of inserting SECOND.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    EXPECT_EQ(f->Clients().State(), dsInsert);
    // The first save took number 1, so the next proposal is 2.
    EXPECT_EQ(f->Code()->Text(), QStringLiteral("CLT0002"));
    EXPECT_EQ(f->RaisonSociale()->text(), QString());
    Taper(f->RaisonSociale(), QStringLiteral("SECOND"));
    ASSERT_TRUE(Sauver(f));
    // The filter keeps the codes made from CLT#### and leaves out C1, COM1 and COM2 from the seed.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(codeclient || '=' || raisonsociale, ',' ORDER BY codeclient) "
                  "FROM client WHERE codeclient LIKE 'CLT%'")),
              QStringLiteral("CLT0001=PREMIER,CLT0002=SECOND"));
}

TEST_F(FicheClient, AddingNeedsTheRightAndFourArtOpensTheLinksOfTheSupplier) {
    TScriptedPrompts prompts({TPromptResult::OK});
    TFrKvFicheClient *f = Ouvrir(G(Existant), nullptr);
    f->FourArt()->click();
    QPointer<TFoKvListeArtFour> liste;
    // The click hands nothing back, so the window it opened is looked for among the top-level
    // widgets of the application.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = dynamic_cast<TFoKvListeArtFour *>(w))
            liste = l;
    ASSERT_FALSE(liste.isNull());
    const auto *p = static_cast<TfrKvListeArtfour *>(liste->Frame())->InfoParams();
    EXPECT_EQ(p->codecli, G(Existant));
    // An empty article with a filled third party means the list shows the links of that one
    // supplier, not those of one article.
    EXPECT_TRUE(p->codeart.IsEmpty());
    EXPECT_EQ(p->typeaff, TA_FOURART);
    // Deleted here because TearDown only knows the form's own window.
    delete liste.data();

    // Autorisation() gives a constant reference, so the cast is how the test changes the rights of
    // an open form. With this value, adding must be refused.
    const_cast<TAccessCompe &>(f->InfoParams()->Autorisation()).Attrib = 2 | 4;
    window->btAjouter()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Vous n'avez pas l'autorisation d'ajouter un nouveau tiers."));
    // The refusal must come before the form is emptied for a new record.
    EXPECT_EQ(f->InfoParams()->Id(), G(Existant)) << "the record shown stays";
}

// The first four fields are the conditions that may stop a record from being new; Attendu is the
// expected answer.
struct CasNouveau {
    bool Journal, ExerciceAutre, LectureSeule, AvecId;
    bool Attendu;
};
// Works on the parameters alone, without a window or a database, so it does not derive from the
// FicheClient fixture.
class FicheClientIsNewDoc : public ::testing::TestWithParam<CasNouveau> {};
TEST_P(FicheClientIsNewDoc, OnlyAFreshWritableRecordIsNew) {
    const CasNouveau c = GetParam();
    TFicheClientInfoParams p;
    if (c.Journal)
        p.SetOnGetJournalJsonContenu([] { return QStringLiteral("{}"); });
    if (c.ExerciceAutre)
        p.SetCodePeriode(G("0190bbbb-0000-7000-8007-000000000001"));
    if (c.AvecId)
        p.SetId(G(Existant));
    if (c.LectureSeule)
        const_cast<TAccessCompe &>(p.Autorisation()).Attrib = 8;
    EXPECT_EQ(p.GetIsNewDoc(), c.Attendu);
}
// The first case sets no condition and is new. The others set exactly one each, so every condition
// is shown to be enough by itself.
INSTANTIATE_TEST_SUITE_P(Table, FicheClientIsNewDoc,
                         ::testing::Values(CasNouveau{false, false, false, false, true},
                                           CasNouveau{true, false, false, false, false},
                                           CasNouveau{false, true, false, false, false},
                                           CasNouveau{false, false, true, false, false},
                                           CasNouveau{false, false, false, true, false}));

// ---------------------------------------------------------------------------------------------
// Opening balances, commercial, photo

TEST_F(FicheClient, ANewThirdPartyWritesOneBalancePerAccountLaterSavesOnlyEditedRows) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    // One line per account of the seed, even though the third party does not exist yet.
    ASSERT_EQ(f->View()->DataController()->RecordCount(), 2);
    EXPECT_TRUE(f->SoldesInitModifies()) << "every account of a new third party starts at 0";
    TaperSolde(f, 1, 1500); // "Compte principal" (ordered after "Cautions")
    Taper(f->RaisonSociale(), QStringLiteral("AVEC SOLDES"));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    const TGUID id = f->InfoParams()->Id();
    // Cautions was never edited and still gets a document at 0: on the first save each of the two
    // accounts is written.
    EXPECT_EQ(Soldes(id), QStringLiteral("Cautions=0,Compte principal=1500"));
    EXPECT_FALSE(f->SoldesInitModifies()) << "the grid is read again after the save";
    // The number comes from the document category of the account: "Compte principal" uses
    // SIA-####, and its first document is SIA-0001.
    EXPECT_EQ(f->View()->GetValueByColName(QStringLiteral("NUMFACT"), 1).toString(),
              QStringLiteral("SIA-0001"));

    // The id and the modification time together identify the state of the Cautions document.
    // Rewriting it, or deleting and inserting it again, would change this text.
    const QString avant =
        Valeur(QStringLiteral("SELECT string_agg(id::text || datemodif::text, ',') FROM facture "
                              "WHERE typex = 12 AND codecat_id = "
                              "'0190bbbb-0000-7000-8002-000000000002'"));
    TaperSolde(f, 1, 2000);
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Soldes(id), QStringLiteral("Cautions=0,Compte principal=2000"));
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(id::text || datemodif::text, ',') FROM facture WHERE typex = "
                  "12 AND codecat_id = '0190bbbb-0000-7000-8002-000000000002'")),
              avant)
        << "an account whose balance was not edited is not written";
    // Deleted documents are counted as well, so 2 proves that the balance going from 1500 to 2000
    // changed its document in place.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM facture WHERE typex = 12")), "2");
}

TEST_F(FicheClient, ATypedBalanceSurvivesADisplayRefresh) {
    TFrKvFicheClient *f = Ouvrir(G(Existant), nullptr);
    // Unlike a new third party, an existing one opens with no balance waiting to be written.
    EXPECT_FALSE(f->SoldesInitModifies());
    TaperSolde(f, 0, 750);
    Choisir(f->Magasin(), QStringLiteral("Central"));
    // The refresh must not read the balances again over an edit that is not saved, or the 750
    // would be lost without a word.
    f->RafraichirAffichage();
    EXPECT_TRUE(f->SoldesInitModifies());
    EXPECT_DOUBLE_EQ(f->View()->GetValueByColName(QStringLiteral("SOLDEINIT"), 0).toDouble(), 750);
}

TEST_F(FicheClient, TheWheelOverTheBalanceGridMovesFromRowToRow) {
    TFrKvFicheClient *f = Nouveau(CatClients);
    TKv7PgSqlGridView *v = f->View();
    ASSERT_EQ(v->DataController()->RecordCount(), 2);
    // Focus is held as a record index while the wheel moves by displayed rows, so the test
    // converts in both directions.
    v->SetFocusedRecordIndex(v->DataController()->RowToRecord(0));
    // Sends one turn of the wheel and tells whether it was accepted. An angle of 120 is one notch
    // in Qt, negative when turned down. The event goes to the viewport because that is the widget
    // which receives the wheel in a scrolling view.
    auto tourner = [&](int ADelta) {
        QWidget *vp = v->Table()->viewport();
        QWheelEvent e(QPointF(5, 5), vp->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, ADelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(tourner(-120)) << "the wheel is handled by the grid";
    EXPECT_EQ(v->DataController()->RecordToRow(v->FocusedRecordIndex()), 1) << "wheel down: next row";
    tourner(-120);
    EXPECT_EQ(v->DataController()->RecordToRow(v->FocusedRecordIndex()), 1) << "the last row stays";
    tourner(120);
    EXPECT_EQ(v->DataController()->RecordToRow(v->FocusedRecordIndex()), 0) << "wheel up: previous row";
}

TEST_F(FicheClient, WhenTheServerRefusesABalanceNothingIsWrittenAndTheInputStays) {
    // Takes the document category away from Cautions, so a balance other than zero has nowhere to
    // be written and the server refuses it in the middle of the save.
    db->ExecuteDirect(QStringLiteral("UPDATE catcomptecli SET catfactinit_id = NULL WHERE id = '%1'")
                          .arg(QLatin1String(Compte2)));
    TFrKvFicheClient *f = Nouveau(CatClients);
    const QString code = f->Code()->Text();
    Taper(f->RaisonSociale(), QStringLiteral("SOLDE EN ECHEC"));
    TaperSolde(f, 0, 300); // "Cautions", whose account has no opening-balance document category
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_FALSE(Sauver(f));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Solde initial : la catégorie de compte « Cautions » n'a pas de catégorie "
                                 "de document de solde initial."))
            << "the rule's sentence alone, without the server's labels and context";
    }
    // The client row is part of the same transaction as the balances, so the refusal of one
    // balance removes it too.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM client WHERE raisonsociale = 'SOLDE EN ECHEC'")),
              "0");
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM facture WHERE typex = 12")), "0");
    EXPECT_EQ(Compteur("CLT####"), 0) << "the counter is rolled back with the row";
    // If the form kept the id of the cancelled row, the next save would try to update a row that
    // does not exist.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->RaisonSociale()->text(), QStringLiteral("SOLDE EN ECHEC"));
    EXPECT_EQ(f->Code()->Text(), code);
    EXPECT_DOUBLE_EQ(f->View()->GetValueByColName(QStringLiteral("SOLDEINIT"), 0).toDouble(), 300);

    // Once the account is set up, the same input saves whole.
    db->ExecuteDirect(QStringLiteral("UPDATE catcomptecli SET catfactinit_id = "
                                     "'0190bbbb-0000-7000-8002-000000000002' WHERE id = '%1'")
                          .arg(QLatin1String(Compte2)));
    // Runs on the input left by the refused save. The number was given back, so the code is the
    // one first proposed.
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    const TGUID id = f->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_EQ(Soldes(id), QStringLiteral("Cautions=300,Compte principal=0"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT codeclient FROM client WHERE raisonsociale = 'SOLDE EN ECHEC'")),
              code);
}

TEST_F(FicheClient, AZeroBalanceNeedsNoDocumentCategory) {
    // The same setting as in the refused save above, but the balance stays at 0, and then the
    // missing document category must not block the record.
    db->ExecuteDirect(QStringLiteral("UPDATE catcomptecli SET catfactinit_id = NULL WHERE id = '%1'")
                          .arg(QLatin1String(Compte2)));
    TFrKvFicheClient *f = Nouveau(CatClients);
    Taper(f->RaisonSociale(), QStringLiteral("SOLDES NULS"));
    TScriptedPrompts prompts;
    ASSERT_TRUE(Sauver(f));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // Cautions is absent because it has no document category to be joined through; the other
    // account has its document at 0 as usual.
    EXPECT_EQ(Soldes(f->InfoParams()->Id()), QStringLiteral("Compte principal=0"));
}

TEST_F(FicheClient, TheCommercialLinkIsReplacedOrCleared) {
    db->ExecuteDirect(QStringLiteral("INSERT INTO lienclicom (codecli_id, commercial_id) VALUES ('%1', '%2')")
                          .arg(QLatin1String(Existant), QLatin1String(Com1)));
    TFrKvFicheClient *f = Ouvrir(G(Existant), nullptr);
    EXPECT_EQ(f->LireCommercial(), G(Com1));
    // The key shown in the list is applied after an event, which Ouvrir has already let run, so
    // the value can be read at once.
    EXPECT_EQ(f->Commerciale()->KeyFieldValue().toString(), GUIDToString(G(Com1)));
    EXPECT_EQ(f->Commerciale()->Text(), QStringLiteral("ALI COMMERCIAL"));

    f->Commerciale()->SetKeyFieldValue(GuidToText(G(Com2)));
    // Set explicitly so that the save does not take the record for untouched.
    f->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Commercial(G(Existant)), QLatin1String(Com2));
    // No filter on the deletion date here, so the closed link to Com1 is counted beside the live
    // one to Com2.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM lienclicom WHERE codecli_id = '%1'")
                         .arg(QLatin1String(Existant))),
              "2")
        << "the former link is closed, not erased";

    f->Commerciale()->ClickClearButton();
    f->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(f));
    // Clearing the list closes the live link without opening another, and Commercial then gives an
    // empty string.
    EXPECT_EQ(Commercial(G(Existant)), QString());
}

TEST_F(FicheClient, ThePhotoIsInsertedReplacedAndSoftDeleted) {
    // Gives "live/total" for the photos of a third party. "1/1" is one photo, "0/1" one that is
    // marked deleted, and "1/2" would be a replacement that added a row instead of changing the
    // one there.
    auto photos = [&](const TGUID &id) {
        return Valeur(
            QStringLiteral("SELECT count(*) FILTER (WHERE datesuppression IS NULL) || '/' || count(*) "
                           "FROM media_client WHERE client_id = '%1'")
                .arg(GuidToText(id)));
    };
    // A new third party: the photo is written with its new id.
    TFrKvFicheClient *f = Nouveau(CatClients);
    Taper(f->RaisonSociale(), QStringLiteral("AVEC PHOTO"));
    f->Image()->SetPicture(Png(qRgb(200, 0, 0)));
    ASSERT_TRUE(Sauver(f)) << erreurs.Montres().join('\n').toStdString();
    const TGUID id = f->InfoParams()->Id();
    EXPECT_EQ(photos(id), QStringLiteral("1/1"));

    delete window.data();
    // Opened again from the database, so the photo can only come from what the first save stored.
    f = Ouvrir(id, nullptr);
    EXPECT_FALSE(f->Image()->IsEmpty()) << "the saved photo is shown";
    f->Image()->SetPicture(Png(qRgb(0, 0, 200)));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(photos(id), QStringLiteral("1/1")) << "replaced in place";
    // The image is passed as a hexadecimal bytea literal, \x followed by the bytes. A count of 1/1
    // alone would also be met by the old red image, so the content is compared with the blue one.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT md5(image) = md5('%1'::bytea) FROM media_client WHERE client_id = '%2'")
                   .arg(QStringLiteral("\\x") + QString::fromLatin1(Png(qRgb(0, 0, 200)).toHex()),
                        GuidToText(id))),
        QStringLiteral("True"));

    f->Image()->Clear();
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(photos(id), QStringLiteral("0/1")) << "a cleared photo is marked deleted";

    // Nothing is written for a third party saved without a photo.
    f->SetModifiedByUser(true);
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(photos(id), QStringLiteral("0/1"));
}

} // namespace
