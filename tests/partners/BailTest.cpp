// Rental contracts over a real dossier: the expiry text, the contract number drawn from the
// category's counter, the record (defaults of a new contract, the checks before a save, documents
// made from it and linked to it, deletion) and the contracts list (filters, detail, opening).

#include "partners/BailRegles.h"
#include "partners/FicheBail.h"
#include "partners/ListeBaux.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InfoParams.h"
#include "framework/documents/DocInfoParams.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The ids are plain ASCII, so Latin-1 loses nothing; TGUID values are compared with one another,
// which leaves letter case and braces out of the comparisons.
TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// These ids share the prefix 0190cccc-, and the clean-up statements find their rows in facture,
// periodeclotures and sessioncontrol by it. A row added to those tables under another prefix would
// survive into the next test.
const char *const Cat = "0190cccc-0000-7000-8001-000000000001";           // fmt LC-####, every default
const char *const CatSansCharge = "0190cccc-0000-7000-8001-000000000002"; // no charge article
const char *const FactLoc = "0190cccc-0000-7000-8002-000000000001";
const char *const FactAvoir = "0190cccc-0000-7000-8002-000000000002";
const char *const FactCharge = "0190cccc-0000-7000-8002-000000000003";
const char *const Lien = "0190cccc-0000-7000-8003-000000000001";
const char *const ArtLoc = "0190cccc-0000-7000-8004-000000000001";
const char *const ArtCharge = "0190cccc-0000-7000-8004-000000000002";
const char *const Locataire = "0190cccc-0000-7000-8005-000000000001";
const char *const Notaire = "0190cccc-0000-7000-8005-000000000002";
const char *const Facture = "0190cccc-0000-7000-8006-000000000001";
const char *const Facture2 = "0190cccc-0000-7000-8006-000000000002";
const char *const Bail1 = "0190cccc-0000-7000-8007-000000000001";
const char *const Bail2 = "0190cccc-0000-7000-8007-000000000002";
const char *const BailResilie = "0190cccc-0000-7000-8007-000000000003";

// What the record asked of other windows.
struct TDemande {
    // Tells which kind of request this is, and so which other fields are filled: "tiers N",
    // "nouveau", "transfert" or "ouvrir".
    QString Quoi;
    // The category of the document to make, except for "ouvrir", where it holds the id of the
    // document to open.
    TGUID Cat;
    TGUID Tiers;
    QList<TInfoArticle> Lignes;
    TGUID CatLien;
    int NbSources = 0;
    // The callback that the record placed in the document's parameters. A test calls it with a
    // document id to play the part of an editor that has just saved.
    TOnSaveDocument Lier;
};

// Replaces the calls through which the record reaches other windows. Requests are written to
// Demandes and answered from the preset fields, so a test needs no chooser or document editor. Set
// the answers before the action that asks for them.
class TFicheEssai : public TTFrKvFicheContratLocation {
public:
    using TTFrKvFicheContratLocation::TTFrKvFicheContratLocation;
    // Left empty, it plays a user who cancels the choice: ChoixTiers then returns false.
    TGUID TiersId;
    QString TiersNom;
    // Empty by default, which stands for a user who picked no document to credit.
    QList<TInfoDocTransfert> Sources;
    QList<TDemande> Demandes;

protected:
    // Both output parameters are written even when the result is false, so a caller has to go by
    // the result and not by the values.
    bool ChoixTiers(int ATypeOper, TGUID &AId, QString &ANom) override {
        Demandes.append({QStringLiteral("tiers %1").arg(ATypeOper), {}, {}, {}, {}, 0, {}});
        AId = TiersId;
        ANom = TiersNom;
        return !TiersId.IsEmpty();
    }
    QList<TInfoDocTransfert> ChoixDocumentsAvoir() override { return Sources; }
    void NouveauDocument(const TGUID &ACodeCat,
                         const std::function<void(TDocInfoParams &)> &ARemplir) override {
        // The filling function runs on a local object, as it would on an editor's parameters, and
        // what it set is then copied into the request. The values follow the order of the fields
        // in TDemande.
        TDocInfoParams d;
        ARemplir(d);
        Demandes.append(
            {QStringLiteral("nouveau"), ACodeCat, d.CodeCli(), d.CodeArts(), {}, 0, d.OnSaveDocument()});
    }
    void TransfererDocuments(QList<TInfoDocTransfert> &ADocs, const TGUID &ACodeCat, const TGUID &ATiers,
                             const TGUID &ACatLien) override {
        // Just the number of source documents is kept, which is what the tests compare.
        Demandes.append({QStringLiteral("transfert"), ACodeCat, ATiers, {}, ACatLien, int(ADocs.size()), {}});
    }
    void OuvrirDocument(const TGUID &AId, const std::function<void(TDocInfoParams &)> &ARemplir) override {
        TDocInfoParams d;
        ARemplir(d);
        // The document id goes into the Cat field here, since the structure has no field of its
        // own for it.
        Demandes.append({QStringLiteral("ouvrir"), AId, {}, {}, {}, 0, d.OnSaveDocument()});
    }
};

// The window asks this method which frame to build. Returning TFicheEssai here is what makes the
// cast in Baux::Fiche valid.
class TFoFicheEssai : public TFoKvFicheContratLocation {
public:
    using TFoKvFicheContratLocation::TFoKvFicheContratLocation;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFicheEssai>();
    }
};

// Notes the ids it is asked to open, in order, and opens no record window, so a test can count the
// openings.
class TListeEssai : public TFrKvListeContratLocation {
public:
    using TFrKvListeContratLocation::TFrKvListeContratLocation;
    QList<TGUID> Ouverts;

protected:
    void OuvrirContrat(const TGUID &AId) override { Ouverts.append(AId); }
};

class TFoListeEssai : public TFoKvListeContratLocation {
public:
    using TFoKvListeContratLocation::TFoKvListeContratLocation;
    // The same substitution as for the record: the cast in ListeBaux::Liste relies on it.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TListeEssai>();
    }
};

TDateTime Aujourdhui() {
    // A TDateTime counts days, with the time as the fraction, so rounding down gives midnight:
    // 46000.6 becomes 46000.
    return std::floor(DateTime::Now());
}

} // namespace

// ---- rules without a window

TEST(BailRegles, TheExpiryTextCountsWholeDaysRoundedHalvesToEven) {
    // It has to be a whole number: the cases add fractions of a day to it, where 0.5 is noon.
    const TDateTime jour = 46000; // any midnight
    struct Cas {
        const char *nom;
        double fin, maintenant;
        const char *texte;
        // Expected true from three days before the end onwards, expired contracts included, and
        // false when there is no end date.
        bool rouge;
    };
    // The text follows the rounded difference between end and now. An end in 30 days seen at 0.4
    // gives 29.6, so 30 days; seen at 0.6 it gives 29.4, so 29. For an end today, noon gives -0.5,
    // which rounds to the even 0 and still reads "aujourd'hui", while -0.6 rounds to -1 and reads
    // as expired for 1 day. An end of 0 means no end and gives an empty text.
    const Cas cas[] = {
        {"30 days before noon", jour + 30, jour + 0.4, "le contrat de location va expirer dans 30 jours",
         false},
        {"29 days after noon", jour + 30, jour + 0.6, "le contrat de location va expirer dans 29 jours",
         false},
        {"midnight today, morning", jour, jour + 0.4, "le contrat de location expire aujourd'hui", true},
        {"midnight today, exactly noon", jour, jour + 0.5, "le contrat de location expire aujourd'hui", true},
        {"midnight today, afternoon", jour, jour + 0.6, "le contrat de location a expiré depuis 1 jour",
         true},
        {"one day: singular", jour + 1, jour, "le contrat de location va expirer dans 1 jour", true},
        {"two days: plural", jour + 2, jour, "le contrat de location va expirer dans 2 jours", true},
        {"three days: red", jour + 3, jour, "le contrat de location va expirer dans 3 jours", true},
        {"four days: not red", jour + 4, jour, "le contrat de location va expirer dans 4 jours", false},
        {"expired two days ago", jour - 2, jour, "le contrat de location a expiré depuis 2 jours", true},
        {"no end", 0, jour, "", false},
    };
    for (const Cas &c : cas) {
        // Names the case in a failure message, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.nom);
        const TExpirationBail e = ExpirationBail(c.fin, c.maintenant);
        // The expected texts hold accented letters, which take two bytes in UTF-8; reading them as
        // Latin-1 would make "expiré" differ.
        EXPECT_EQ(e.Texte, QString::fromUtf8(c.texte));
        EXPECT_EQ(e.Rouge, c.rouge);
    }
}

TEST(BailRegles, TheReportParametersNameTheContractInBraces) {
    // The id is passed in lower case and expected in upper case inside braces, so the test fixes
    // the exact spelling handed to the report.
    EXPECT_EQ(ParametresImpressionBail(G("0190cccc-0000-7000-8007-00000000000a")),
              (QStringList{QStringLiteral("CODEFACT={0190CCCC-0000-7000-8007-00000000000A}"),
                           QStringLiteral("CATCOMPTE={00000000-0000-0000-0000-000000000000}")}));
}

// ---- over a dossier

class Baux : public PgDossierTest {
protected:
    // Gives each test the same starting point: no contract, no link, no counter, two contract
    // categories and two unpaid-for-by-nothing invoices of the tenant.
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method alone, so it has to
        // be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Referring rows go first: links, then contracts, then their categories. Emptying
        // compteur_code restarts the numbering, which is why the tests can expect LC-0001.
        // Invoices are removed by prefix, because the table may hold rows of other tests.
        db->ExecuteDirect(QStringLiteral(
            "DELETE FROM lien_baillocation_fact; DELETE FROM baillocation; DELETE FROM catbail;"
            "DELETE FROM compteur_code; DELETE FROM saveparamfenetres;"
            "DELETE FROM facture WHERE id::text LIKE '0190cccc-%';"));
        // The suite shares its dossier: the reference rows are made once.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'Loyers', 22), ('%2', 'Avoirs "
                "loyers', 32),"
                " ('%3', 'Charges', 22) ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES ('%4', 1, 'Avoir', "
                "'%2') ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO catarticle (id, categorie, typex) VALUES "
                "('0190cccc-0000-7000-8008-000000000001', "
                "'Engins', 9) ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO article (id, codecat_id, typex, codearticle, designation, unite) VALUES"
                " ('%5', '0190cccc-0000-7000-8008-000000000001', 9, 'L1', 'Pelle (mois)', 'Mois'),"
                " ('%6', NULL, 7, 'C1', 'Entretien', 'Mois') ON CONFLICT (id) DO NOTHING;"
                "INSERT INTO catclient (id, categorie, typex) VALUES "
                "('0190cccc-0000-7000-8009-000000000001', "
                "'Locataires', 1), ('0190cccc-0000-7000-8009-000000000002', 'Notaires', 6) ON CONFLICT (id) "
                "DO NOTHING;"
                "INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id) VALUES"
                " ('%7', 'LOC1', 'SARL Chantier', 1, '0190cccc-0000-7000-8009-000000000001'),"
                " ('%8', 'NOT1', 'Maître Ouali', 6, '0190cccc-0000-7000-8009-000000000002') ON CONFLICT (id) "
                "DO "
                "NOTHING;")
                .arg(QLatin1String(FactLoc), QLatin1String(FactAvoir), QLatin1String(FactCharge),
                     QLatin1String(Lien), QLatin1String(ArtLoc), QLatin1String(ArtCharge),
                     QLatin1String(Locataire), QLatin1String(Notaire)));
        // These rows are made again for each test because the deletion above removed them, or
        // because tests change them, as with a cancelled invoice. The second category has a charge
        // category but no charge article, and an empty number format. One arg call takes nine
        // values here, so %10 is left for the second call.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO catbail (id, categorie, fmtcode, catfactloc_id, catfactavloc_id, catfactcha_id, "
                "codeartloc_id, codeartcha_id) VALUES"
                " ('%1', 'Engins', 'LC-####', '%3', '%4', '%5', '%6', '%7'),"
                " ('%2', 'Sans charge', '', '%3', '%4', '%5', '%6', NULL);"
                "INSERT INTO facture (id, typex, codecat_id, numfact, codecli_id, ttc) VALUES"
                " ('%8', 22, '%3', 'FL1', '%9', 1000), ('%10', 22, '%3', 'FL2', '%9', 500);")
                .arg(QLatin1String(Cat), QLatin1String(CatSansCharge), QLatin1String(FactLoc),
                     QLatin1String(FactAvoir), QLatin1String(FactCharge), QLatin1String(ArtLoc),
                     QLatin1String(ArtCharge), QLatin1String(Facture), QLatin1String(Locataire))
                .arg(QLatin1String(Facture2)));
    }
    void TearDown() override {
        // The window goes before the base class closes down, while the dossier it works on is
        // still there. Deleting a null pointer does nothing, so tests without a window, or that
        // deleted theirs, need no special case.
        delete window.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    // Opens the record in the test window. An empty AId starts a new contract, for which ACat
    // gives the category; for a saved contract ACat can be left out. The frame returned belongs to
    // the window and dies with it. Calling this again replaces the pointer without deleting the
    // earlier window, so a test that opens two has to delete the first itself.
    TFicheEssai *Fiche(const TGUID &AId, const char *ACat = nullptr) {
        TFicheContratLocationInfoParams p;
        p.SetId(AId);
        if (ACat)
            p.SetCodeCat(G(ACat));
        window = TFoBase::Create<TFoFicheEssai>(nullptr, &p, false,
                                                InfoParamsClassOf<TFicheContratLocationInfoParams>());
        // Lets events posted while the window was being built run before the test reads its state.
        QCoreApplication::processEvents();
        return static_cast<TFicheEssai *>(window->GetFrame());
    }
    // A saved contract of the category, with its tenant and notary.
    void Contrat(const char *AId, const char *ANumero, const char *ADate, bool AResilie = false) {
        // The contract starts on its own date, ends one year later and has a billing period of 1:
        // "2026-01-05" ends on 2027-01-05. The last placeholder has no quotes around it in the
        // SQL, because its value is either NULL or a date that brings its own quotes.
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO baillocation (id, codecat_id, numbail, designation, datebail, "
                           "datedeb, datefin, perfact, locataire_id, notaire_id, codeartloc_id, "
                           "codeartcha_id, dateresil) VALUES ('%1', '%2', '%3', 'Contrat %3', '%4', '%4', "
                           "'%4'::timestamp + interval '1 year', 1, '%5', '%6', '%7', '%8', %9)")
                .arg(QLatin1String(AId), QLatin1String(Cat), QLatin1String(ANumero), QLatin1String(ADate),
                     QLatin1String(Locataire), QLatin1String(Notaire), QLatin1String(ArtLoc),
                     QLatin1String(ArtCharge),
                     AResilie ? QStringLiteral("'2026-06-30'") : QStringLiteral("NULL")));
    }
    // Reads the first column of the first row as text, straight from the database, so that a check
    // does not depend on what the window shows. "<aucune>" tells a query without rows from one
    // that returned an empty value.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // Sends real key presses, because setText would not emit the signals of a user's typing and a
    // read-only field would accept it. The Backspace empties the field even when the new text is
    // empty.
    static void Taper(QLineEdit *e, const QString &t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, t);
    }

    // Turns null by itself when the window is deleted, so TearDown can delete it again without
    // harm after a test that closed its own.
    QPointer<TFoBase> window;
};

TEST_F(Baux, TheNumberIsPreviewedWithoutMovingTheCounterAndDrawnWhenSaved) {
    // The last argument chooses between showing the next number (false) and taking it (true).
    const QString sql = QStringLiteral("SELECT getlastnumbail('%1', CURRENT_TIMESTAMP, %2)");
    EXPECT_EQ(Valeur(sql.arg(QLatin1String(Cat), QStringLiteral("false"))), QStringLiteral("LC-0001"));
    // The same preview again: had the first call moved the counter, this one would give LC-0002.
    EXPECT_EQ(Valeur(sql.arg(QLatin1String(Cat), QStringLiteral("false"))), QStringLiteral("LC-0001"));
    // Taking the number returns the one that was previewed; the counter moves for whoever comes
    // next.
    EXPECT_EQ(Valeur(sql.arg(QLatin1String(Cat), QStringLiteral("true"))), QStringLiteral("LC-0001"));
    EXPECT_EQ(Valeur(sql.arg(QLatin1String(Cat), QStringLiteral("false"))), QStringLiteral("LC-0002"));
    // A category without format numbers as "BL#####".
    EXPECT_EQ(Valeur(sql.arg(QLatin1String(CatSansCharge), QStringLiteral("false"))),
              QStringLiteral("BL00001"));
}

TEST_F(Baux, ANewContractStartsFromItsCategory) {
    TFicheEssai *f = Fiche(TGUID(), Cat);
    TKvPgDataSet &b = f->Bail();
    // The record is already being inserted, though nothing is in the table yet.
    EXPECT_EQ(b.State(), dsInsert);
    EXPECT_EQ(b.FieldByName(QStringLiteral("datedeb"))->AsDateTime(), Aujourdhui());
    EXPECT_EQ(b.FieldByName(QStringLiteral("datefin"))->AsDateTime(), Aujourdhui() + 30);
    EXPECT_EQ(b.FieldByName(QStringLiteral("perfact"))->AsFloat(), 0.0);
    EXPECT_EQ(b.FieldByName(QStringLiteral("codeartloc_id"))->AsGuid(), G(ArtLoc));
    EXPECT_EQ(b.FieldByName(QStringLiteral("codeartcha_id"))->AsGuid(), G(ArtCharge));
    EXPECT_EQ(b.FieldByName(QStringLiteral("codecat_id"))->AsGuid(), G(Cat));
    // This is a preview; the number is taken when the contract is saved, and may then differ if
    // another contract took it first.
    EXPECT_EQ(b.FieldByName(QStringLiteral("numbail"))->AsString(), QStringLiteral("LC-0001"));
    EXPECT_TRUE(f->AutoNumBail());
    // Values filled in from the category must not count as the user's changes.
    EXPECT_FALSE(f->ModifiedByUser());
    // No counter row exists yet, which shows that opening a new contract used up no number.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM compteur_code")), QStringLiteral("0"));
    // The number of days is left out because it depends on the hour: the end is 30 days after
    // midnight today, so the text says 30 in the morning and 29 in the afternoon.
    EXPECT_TRUE(
        f->NbJoursExpir()->text().startsWith(QStringLiteral("le contrat de location va expirer dans ")));
    // This category names a document category and an article for the rent and for the charges, and
    // a category for credit notes, so the three buttons are available.
    EXPECT_TRUE(f->btAddDocLocation()->isEnabled());
    EXPECT_TRUE(f->btAddAvDoclocation()->isEnabled());
    EXPECT_TRUE(f->btAddDocChargeLoc()->isEnabled());
}

TEST_F(Baux, WithoutAChargeArticleNoChargeDocument) {
    TFicheEssai *f = Fiche(TGUID(), CatSansCharge);
    EXPECT_TRUE(f->btAddDocLocation()->isEnabled());
    // A charge category alone is not enough: the charge line also needs its article, which is NULL
    // here.
    EXPECT_FALSE(f->btAddDocChargeLoc()->isEnabled()) << "the category names a charge category";
}

TEST_F(Baux, ASaveNeedsTheTenantThenTheNotaryAndDrawsTheNumberOnce) {
    TFicheEssai *f = Fiche(TGUID(), Cat);
    // Typed on purpose on a new contract: the save below replaces it with the number drawn from
    // the counter.
    Taper(f->NumBail(), QStringLiteral("MON-NUMERO"));
    Taper(f->Designation(), QStringLiteral("Pelle de Larbaa"));
    ASSERT_TRUE(f->ModifiedByUser());
    {
        // A fresh object for each attempt, so that the number of questions starts from zero.
        TScriptedPrompts prompts;
        EXPECT_FALSE(f->SauverFiche());
        // The notary is missing too, but the checks stop at the first one that fails, so the user
        // sees a single message.
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Locataire du contrat manquant"));
    }
    f->TiersId = G(Locataire);
    f->TiersNom = QStringLiteral("SARL Chantier");
    // True chooses the tenant and false the notary; the answer comes from TiersId and TiersNom,
    // set just before.
    f->ChoisirTiers(true);
    EXPECT_EQ(f->Locataire()->text(), QStringLiteral("SARL Chantier"));
    {
        TScriptedPrompts prompts;
        EXPECT_FALSE(f->SauverFiche());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Notaire du contrat manquant"));
    }
    // A refused save must leave the dataset in insert or edit, or what the user typed would be
    // lost.
    EXPECT_TRUE(f->Bail().State() == dsInsert || f->Bail().State() == dsEdit) << "the input stays";
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM baillocation")), QStringLiteral("0"));
    f->TiersId = G(Notaire);
    f->TiersNom = QStringLiteral("Maître Ouali");
    f->ChoisirTiers(false);
    TScriptedPrompts prompts;
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // The window was opened with an empty id; after the first save its parameters carry the id of
    // the new row.
    const TGUID id = f->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    // The number is LC-0001 and not MON-NUMERO: while AutoNumBail is true, the save draws the
    // number itself.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT numbail || '|' || designation || '|' || locataire_id || '|' || notaire_id "
                  "FROM baillocation")),
              QStringLiteral("LC-0001|Pelle de Larbaa|%1|%2")
                  .arg(QLatin1String(Locataire), QLatin1String(Notaire)));
    // Once the number is drawn the flag drops, so later saves leave the number alone.
    EXPECT_FALSE(f->AutoNumBail());
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->Bail().FieldByName(QStringLiteral("notere"))->AsString(), QStringLiteral("Maître Ouali"));

    // Saved, the contract keeps a number typed by the user.
    Taper(f->NumBail(), QStringLiteral("LC-9999"));
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT numbail FROM baillocation")), QStringLiteral("LC-9999"));
    // One counter row, still at 1: neither the two refused saves nor the second successful one
    // took a number. A second row would show up as a comma in the text.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT string_agg(valeur::text, ',') FROM compteur_code")),
              QStringLiteral("1"));
}

TEST_F(Baux, TheSignedCopyKeepsTheBytesTheUserChose) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("contrat.pdf"));
    {
        // The block closes the PDF before it is read: the painter, declared last, is destroyed
        // first and ends the page, then the writer completes the file.
        QPdfWriter w(fichier);
        QPainter p(&w);
        p.drawText(100, 100, QStringLiteral("Contrat signé"));
    }
    QFile lu(fichier);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    const QByteArray octets = lu.readAll();
    Contrat(Bail1, "LC-0001", "2026-01-05");
    TFicheEssai *f = Fiche(G(Bail1));
    EXPECT_TRUE(f->CopieContrat().isEmpty());
    f->OuvrirCopie(fichier);
    EXPECT_TRUE(f->PdfChange());
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_TRUE(f->SauverFiche());
    // PostgreSQL hashes the stored bytes and Qt those of the file; both give lower-case
    // hexadecimal, so equal texts mean that the copy was stored without being rewritten.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT md5(contrat) FROM baillocation")),
              QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Md5).toHex()));
    // Reads the contract again, so the bytes compared next come from the database and not from the
    // file just loaded.
    f->Actualiser(G(Bail1));
    EXPECT_EQ(f->CopieContrat(), octets);
    EXPECT_FALSE(f->PdfChange());

    // The name ends in .pdf but the content is plain text, so the refusal has to come from reading
    // the content.
    const QString pasPdf = dir.filePath(QStringLiteral("note.pdf"));
    QFile n(pasPdf);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("pas un pdf");
    // Closing writes out the buffered text, so that OuvrirCopie finds it in the file.
    n.close();
    EXPECT_THROW(f->OuvrirCopie(pasPdf), Exception);
    EXPECT_EQ(f->CopieContrat(), octets) << "a refused file changes nothing";
}

TEST_F(Baux, DocumentsMadeFromTheContractAreForItsTenantAndLinkedOnce) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    // Contrat sets the period to 1; 3 makes it certain that the quantity below is read from the
    // contract and is not a default of 1.
    db->ExecuteDirect(QStringLiteral("UPDATE baillocation SET perfact = 3"));
    TFicheEssai *f = Fiche(G(Bail1));
    TScriptedPrompts prompts;
    f->btAddDocLocationClick();
    f->btAddDocChargeLocClick();
    ASSERT_EQ(f->Demandes.size(), 2);
    // The rent and the charge documents obey the same rules and differ by their category and their
    // article, so one set of checks serves both.
    for (const auto &[d, cat, art] :
         {std::tuple{f->Demandes[0], FactLoc, ArtLoc}, std::tuple{f->Demandes[1], FactCharge, ArtCharge}}) {
        EXPECT_EQ(d.Quoi, QStringLiteral("nouveau"));
        EXPECT_EQ(d.Cat, G(cat));
        EXPECT_EQ(d.Tiers, G(Locataire));
        ASSERT_EQ(d.Lignes.size(), 1);
        EXPECT_EQ(d.Lignes[0].codeart, G(art));
        EXPECT_EQ(d.Lignes[0].quantite, 3.0) << "the billing period";
    }
    // The editor saves the document twice: one live link.
    ASSERT_TRUE(f->Demandes[0].Lier);
    f->Demandes[0].Lier(G(Facture));
    f->Demandes[0].Lier(G(Facture));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT count(*) FROM lien_baillocation_fact WHERE datesuppression IS NULL")),
        QStringLiteral("1"));
    // The test refreshes nothing itself: the callback that made the link also brought the grid up
    // to date.
    EXPECT_EQ(f->View()->DataController()->RecordCount(), 1);
    // A document opened from the grid links again on its save.
    f->viewCellDblClick(0);
    ASSERT_EQ(f->Demandes.size(), 3);
    EXPECT_EQ(f->Demandes[2].Quoi, QStringLiteral("ouvrir"));
    EXPECT_EQ(f->Demandes[2].Cat, G(Facture));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(Baux, ACreditNoteIsMadeFromTheChosenDocumentsOrFromTheRentArticle) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    TFicheEssai *f = Fiche(G(Bail1));
    // Sources is still empty here, so this click takes the fallback: a new document carrying the
    // rent article.
    f->btAddAvDoclocationClick();
    TInfoDocTransfert t;
    t.Code = G(Facture);
    // Now two documents are chosen, so the same button has to transfer them. Listing one invoice
    // twice is enough, as just the count is checked.
    f->Sources = {t, t};
    f->btAddAvDoclocationClick();
    ASSERT_EQ(f->Demandes.size(), 2);
    EXPECT_EQ(f->Demandes[0].Quoi, QStringLiteral("nouveau")) << "no document chosen";
    EXPECT_EQ(f->Demandes[0].Cat, G(FactAvoir));
    ASSERT_EQ(f->Demandes[0].Lignes.size(), 1);
    EXPECT_EQ(f->Demandes[0].Lignes[0].codeart, G(ArtLoc));
    EXPECT_EQ(f->Demandes[0].Lignes[0].quantite, 1.0);
    EXPECT_EQ(f->Demandes[1].Quoi, QStringLiteral("transfert"));
    EXPECT_EQ(f->Demandes[1].Cat, G(FactAvoir));
    EXPECT_EQ(f->Demandes[1].Tiers, G(Locataire));
    // Neither the contract nor its category names this link category. SetUp ties it to the
    // credit-note category through catfact_id, so the record has to look it up.
    EXPECT_EQ(f->Demandes[1].CatLien, G(Lien));
    EXPECT_EQ(f->Demandes[1].NbSources, 2);
}

TEST_F(Baux, AnUntouchedNewContractMakesNoDocument) {
    TFicheEssai *f = Fiche(TGUID(), Cat);
    TScriptedPrompts prompts;
    // A document needs a saved contract to be linked to, so the click runs the same checks as a
    // save, even though nothing was typed, and stops at the missing tenant.
    f->btAddDocLocationClick();
    EXPECT_TRUE(f->Demandes.isEmpty());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Locataire du contrat manquant"));
}

TEST_F(Baux, AContractWithLiveDocumentsIsNotDeleted) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO lien_baillocation_fact (codebail_id, codefact_id) VALUES ('%1', "
                       "'%2')")
            .arg(QLatin1String(Bail1), QLatin1String(Facture)));
    TFicheEssai *f = Fiche(G(Bail1));
    {
        TScriptedPrompts prompts;
        // The refusal comes before any request for confirmation: the one message shown is the
        // reason.
        EXPECT_FALSE(f->SupprimerFiche());
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Ce contrat a des documents liés : supprimez d'abord ces documents"));
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM baillocation WHERE datesuppression IS NULL")),
              QStringLiteral("1"));
    // Once its document is deleted, the contract goes.
    db->ExecuteDirect(QStringLiteral("UPDATE facture SET datesuppression = now() WHERE id = '%1'")
                          .arg(QLatin1String(Facture)));
    // The link row is still there; what counts is whether the document behind it is live. Yes
    // answers the confirmation that now appears.
    TScriptedPrompts prompts({TPromptResult::Yes});
    EXPECT_TRUE(f->SupprimerFiche());
    // Deleting a contract fills datesuppression, so the count is made on the rows where it is
    // null.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM baillocation WHERE datesuppression IS NULL")),
              QStringLiteral("0"));
}

TEST_F(Baux, CancelledDocumentsAreRedExceptOnTheFocusedRow) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    db->ExecuteDirect(
        QStringLiteral(
            "UPDATE facture SET metadata = '{\"annulreserv\": \"O\"}' WHERE id = '%1';"
            "INSERT INTO lien_baillocation_fact (codebail_id, codefact_id) VALUES ('%2', '%1'), ('%2', '%3')")
            .arg(QLatin1String(Facture), QLatin1String(Bail1), QLatin1String(Facture2)));
    TFicheEssai *f = Fiche(G(Bail1));
    TKv7PgSqlGridView *v = f->View();
    ASSERT_EQ(v->DataController()->RecordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // The last 6 of the 36 characters tell the two invoices apart, 000001 against 000002.
        // Comparing the tail without regard to case works whether or not the grid puts braces
        // around ids.
        const bool annule = v->GetValueByColName(QStringLiteral("id"), r)
                                .toString()
                                .contains(QLatin1String(Facture).mid(30), Qt::CaseInsensitive);
        for (bool focus : {false, true}) {
            TGridCellDrawInfo c;
            c.RecordIndex = r;
            c.Focused = focus;
            // The handler changes the colour only where it has to, so the cell starts with one
            // that is not red.
            c.TextColor = Qt::black;
            f->viewCustomDrawCell(c);
            // Of the four combinations, one is red: the cancelled invoice on a row without the
            // focus.
            EXPECT_EQ(c.TextColor == QColor(Qt::red), annule && !focus) << r << focus;
        }
    }
}

TEST_F(Baux, TerminationSetsAndClearsItsDate) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    TFicheEssai *f = Fiche(G(Bail1));
    // A contract in force has no termination date, so its field is hidden.
    EXPECT_FALSE(f->ItemDateResiliation()->Visible());
    f->cbresiliation()->setChecked(true);
    // The handler is called directly, so the test does not depend on the box's signal reaching it.
    // The date is filled at once, before any save.
    f->cbresiliationChange();
    EXPECT_TRUE(f->ItemDateResiliation()->Visible());
    EXPECT_FALSE(f->Bail().FieldByName(QStringLiteral("dateresil"))->IsNull());
    EXPECT_TRUE(f->SauverFiche());
    // A boolean column is read back as the text "True".
    EXPECT_EQ(Valeur(QStringLiteral("SELECT dateresil IS NOT NULL FROM baillocation")),
              QStringLiteral("True"));
    // Unticking has to put the column back to null, not merely hide the field, or the contract
    // would stay terminated in the database.
    f->cbresiliation()->setChecked(false);
    f->cbresiliationChange();
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT dateresil IS NULL FROM baillocation")), QStringLiteral("True"));
}

TEST_F(Baux, ThePeriodContainerShowsTheWindowsExerciseAndItsControlSessions) {
    // Two exercises, of which 2026 alone has a control session; switching between them shows
    // whether the session list follows.
    const TGUID p2026 = G("0190cccc-0000-7000-800a-000000000001"),
                p2025 = G("0190cccc-0000-7000-800a-000000000002");
    const TGUID session = G("0190cccc-0000-7000-800b-000000000001");
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO periodeclotures (id, nom, datedeb, datefin) VALUES"
                       " ('%1', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59'),"
                       " ('%2', 'Exercice 2025', '2025-01-01', '2025-12-31 23:59:59');"
                       "INSERT INTO sessioncontrol (id, iduser_id, codeperiode_id, nocession, datedeb) VALUES"
                       " ('%3', '0190cccc-0000-7000-800c-000000000001', '%1', 'C-2026', '2026-03-01')")
            .arg(GuidToText(p2026), GuidToText(p2025), GuidToText(session)));
    // The dossier works in 2026; the other tests of the suite run without exercises.
    struct TRetour {
        std::function<void()> f;
        // A destructor runs even when an ASSERT leaves the test early, so the exercise does not
        // leak into the tests that follow.
        ~TRetour() { f(); }
    } retour{[this] {
        // The window goes first, while the session hooks and the exercise it works with still
        // exist. In the SQL, sessions go before the periods they refer to.
        delete window.data();
        ClearInfoParamsSession();
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = TGUID();
        db->ExecuteDirect(QStringLiteral("DELETE FROM sessioncontrol WHERE id::text LIKE '0190cccc-%';"
                                         "DELETE FROM periodeclotures WHERE id::text LIKE '0190cccc-%'"));
    }};
    InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = p2026;
    InfoUserDossier()->InfoUser().FTypeCessionUser = TUC_ALL;
    TInfoParamsSession hooks;
    // The id is captured by value because the installed hook is called after this statement, from
    // the windows' own code.
    hooks.CodePeriode = [p2026] { return p2026; };
    SetInfoParamsSession(hooks);

    // Created before the window, so that a question asked during the opening is caught; the loop
    // below reports its text as a failure.
    TScriptedPrompts prompts;
    TFicheEssai *f = Fiche(TGUID(), Cat);
    for (const auto &q : prompts.Asked())
        ADD_FAILURE() << q.Text.toStdString();
    ASSERT_EQ(f->Container()->text(), QStringLiteral("Periodes"));
    ASSERT_EQ(f->btExercice()->ItemCount(), 2);
    EXPECT_EQ(f->btExercice()->ItemText(0), QStringLiteral("Exercice 2026"));
    EXPECT_EQ(f->btExercice()->ItemIndex(), 0);
    EXPECT_TRUE(f->btExercice()->isEnabled());
    // The entry for all sessions comes first, followed by the one session of 2026, hence 2.
    ASSERT_EQ(f->btControlCession()->ItemCount(), 2);
    EXPECT_EQ(f->btControlCession()->ItemText(0), QStringLiteral("Tous les contrôles"));
    EXPECT_EQ(f->btControlCession()->ItemText(1), QStringLiteral("C-2026"));
    EXPECT_FALSE(f->readonly());
    EXPECT_FALSE(f->ModifiedByUser()) << "showing the window's exercise is no change";

    f->btControlCession()->SetItemIndex(1);
    EXPECT_EQ(f->InfoParams()->IdCession(), session);

    // Another exercise: the window and the unsaved contract work in it, its sessions are listed,
    // and the contract becomes read-only, as a new record of a past exercise is.
    f->btExercice()->SetItemIndex(1);
    EXPECT_EQ(f->InfoParams()->CodePeriode(), p2025);
    EXPECT_EQ(f->Bail().FieldByName(QStringLiteral("codeperiode_id"))->AsGuid(), p2025);
    // No session belongs to 2025, so the entry for all sessions is left alone in the list.
    EXPECT_EQ(f->btControlCession()->ItemCount(), 1);
    EXPECT_TRUE(f->InfoParams()->IdCession().IsEmpty()) << "the 2026 session is not of 2025";
    EXPECT_TRUE(f->readonly());

    // Going back restores the right to edit: the read-only state follows the exercise and is not
    // kept.
    f->btExercice()->SetItemIndex(0);
    EXPECT_EQ(f->Bail().FieldByName(QStringLiteral("codeperiode_id"))->AsGuid(), p2026);
    EXPECT_FALSE(f->readonly());
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The dossier works in an exercise, as every user's does: a window knows it without being told.
class BauxExercice : public Baux {
protected:
    void SetUp() override {
        Baux::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QStringLiteral("INSERT INTO periodeclotures (id, nom, datedeb, datefin) VALUES"
                                         " ('%1', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59')")
                              .arg(GuidToText(P2026)));
        // The dossier's user information is shared by the tests, so TearDown has to set this back
        // to empty.
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = P2026;
    }
    void TearDown() override {
        // The window is closed before its exercise is taken away, and the SQL runs before the base
        // class, which closes the dossier.
        delete window.data();
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = TGUID();
        db->ExecuteDirect(QStringLiteral("DELETE FROM periodeclotures WHERE id::text LIKE '0190cccc-%'"));
        Baux::TearDown();
    }
    const TGUID P2026 = G("0190cccc-0000-7000-800a-000000000001");
};

TEST_F(BauxExercice, ANewContractIsTypedAndSavedInTheDossiersExercise) {
    TFicheEssai *f = Fiche(TGUID(), Cat);
    // No session hook is installed in this test, so the exercise can come only from the dossier
    // itself.
    EXPECT_EQ(f->InfoParams()->CodePeriode(), P2026);
    EXPECT_FALSE(f->readonly());
    EXPECT_FALSE(f->Designation()->isReadOnly());
    Taper(f->Designation(), QStringLiteral("Grue mobile"));
    // Keys sent to a read-only field are dropped, so finding the text there proves that the field
    // accepts typing.
    EXPECT_EQ(f->Designation()->text(), QStringLiteral("Grue mobile"));
    f->TiersId = G(Locataire);
    f->TiersNom = QStringLiteral("SARL Chantier");
    f->ChoisirTiers(true);
    f->TiersId = G(Notaire);
    f->TiersNom = QStringLiteral("Maître Ouali");
    f->ChoisirTiers(false);
    TScriptedPrompts prompts;
    EXPECT_TRUE(f->SauverFiche());
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // The saved row carries the exercise too, not just the window.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT designation || '|' || codeperiode_id FROM baillocation")),
              QStringLiteral("Grue mobile|") + GuidToText(P2026));
}

TEST_F(BauxExercice, ASavedContractReopensAndTurnsReadOnlyAndBack) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    // The second round opens the same contract after the first window is closed, which shows that
    // nothing left over from it gets in the way.
    for (int fois = 0; fois < 2; ++fois) {
        TFicheEssai *f = Fiche(G(Bail1));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Designation()->text(), QStringLiteral("Contrat LC-0001"));
        f->Setreadonly(true);
        EXPECT_TRUE(f->readonly());
        EXPECT_TRUE(f->Designation()->isReadOnly());
        f->Setreadonly(false);
        EXPECT_FALSE(f->Designation()->isReadOnly());
        // Done here and not left to TearDown, because the next round's call to Fiche would lose
        // the pointer to this window.
        delete window.data();
        QCoreApplication::processEvents();
    }
}

TEST_F(Baux, WithoutExercisesThePeriodComboIsEmptyAndDisabled) {
    TFicheEssai *f = Fiche(TGUID(), Cat);
    EXPECT_EQ(f->btExercice()->ItemCount(), 0);
    EXPECT_FALSE(f->btExercice()->isEnabled());
    EXPECT_FALSE(f->readonly());
}

// ---- the list

class ListeBaux : public Baux {
protected:
    // AFill sets the filters before the window is created, so the first load of the list already
    // uses them. Without it the list opens with its defaults.
    TListeEssai *Liste(const std::function<void(TListeContratLocationInfoParams &)> &AFill = {}) {
        TListeContratLocationInfoParams p;
        if (AFill)
            AFill(p);
        window = TFoBase::Create<TFoListeEssai>(nullptr, &p, false,
                                                InfoParamsClassOf<TListeContratLocationInfoParams>());
        QCoreApplication::processEvents();
        return static_cast<TListeEssai *>(window->GetFrame());
    }
    static QStringList Numeros(TKv7PgSqlGridView *v) {
        QStringList r;
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            r << v->GetValueByColName(QStringLiteral("NUMBAIL"), i).toString();
        // Sorted, so that the tests compare which contracts are listed and do not depend on the
        // grid's order.
        r.sort();
        return r;
    }
};

TEST_F(ListeBaux, TerminatedContractsAreListedUntilTheUserSaysOtherwise) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    Contrat(BailResilie, "LC-0003", "2026-02-01", true);
    TListeEssai *l = Liste();
    // The default of a fresh list: terminated contracts are included until the box is unticked.
    EXPECT_TRUE(l->cbResiliation()->isChecked());
    EXPECT_EQ(Numeros(l->view()), (QStringList{QStringLiteral("LC-0001"), QStringLiteral("LC-0003")}));
    l->cbResiliation()->setChecked(false);
    l->cbResiliationChange();
    EXPECT_EQ(Numeros(l->view()), QStringList{QStringLiteral("LC-0001")});
    // The choice is also kept in the list's parameters, as the number 0.
    EXPECT_EQ(l->GetInfoParams()->InclureResilies, 0);
}

TEST_F(ListeBaux, ThePeriodEndsAtTheLastSecondOfItsLastDay) {
    // Thirty seconds before midnight on the last day is still inside the period, and midnight of
    // the next day is outside.
    Contrat(Bail1, "LC-0001", "2026-01-31 23:59:30");
    Contrat(Bail2, "LC-0002", "2026-02-01 00:00:00");
    TListeEssai *l = Liste([](TListeContratLocationInfoParams &p) {
        // A TDateTime counts days from 30 December 1899, so the difference of Julian days gives
        // the value. 31 January 2026 is 46053.0, which is its first instant: a filter that stopped
        // there would lose the contract of 23:59:30.
        p.Datedeb = double(QDate(2026, 1, 1).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
        p.DateFin = double(QDate(2026, 1, 31).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    });
    EXPECT_EQ(Numeros(l->view()), QStringList{QStringLiteral("LC-0001")});
}

TEST_F(ListeBaux, ChoosingTheSameTenantAgainDoesNotRefresh) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    TListeEssai *l = Liste();
    // Opening the list has already refreshed it, so the counts below are taken from this value.
    const int avant = l->NombreRafraichissements();
    l->Locataires()->SetKeyFieldValue(QLatin1String(Locataire));
    QCoreApplication::processEvents();
    // False takes the tenant shown in the combo as the filter; true, used further down, removes
    // the filter.
    l->ChoisirFiltre(l->Locataires(), false);
    EXPECT_EQ(l->GetInfoParams()->codecli, G(Locataire));
    // Setting the combo's value and then choosing it make one refresh together, not two.
    EXPECT_EQ(l->NombreRafraichissements(), avant + 1);
    l->ChoisirFiltre(l->Locataires(), false);
    EXPECT_EQ(l->NombreRafraichissements(), avant + 1) << "the same tenant";
    l->ChoisirFiltre(l->Locataires(), true);
    EXPECT_TRUE(l->GetInfoParams()->codecli.IsEmpty());
    EXPECT_EQ(l->NombreRafraichissements(), avant + 2) << "cleared";
}

TEST_F(ListeBaux, TheDetailShowsTheFocusedContractsDocuments) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO lien_baillocation_fact (codebail_id, codefact_id) VALUES ('%1', "
                       "'%2'), ('%1', '%3')")
            .arg(QLatin1String(Bail1), QLatin1String(Facture), QLatin1String(Facture2)));
    TListeEssai *l = Liste();
    l->view()->SetFocusedRecordIndex(0);
    // Fills the detail at once for the contract in focus, so the checks need not wait for the
    // grid's events.
    l->ActualiserDetail();
    EXPECT_EQ(l->CodeBail(), G(Bail1));
    EXPECT_EQ(l->ViewDoc()->DataController()->RecordCount(), 2);
    // No contract: no focused row, the detail empties.
    db->ExecuteDirect(QStringLiteral("UPDATE baillocation SET datesuppression = now()"));
    l->Actualiser(TGUID());
    EXPECT_TRUE(l->CodeBail().IsEmpty());
    // The two documents shown before have to disappear, or they would seem to belong to a contract
    // that is no longer listed.
    EXPECT_EQ(l->ViewDoc()->DataController()->RecordCount(), 0);
    // "Détail" hides it, and shows it again.
    l->btDetailClick();
    EXPECT_FALSE(l->ItemDetail()->Visible());
    l->btDetailClick();
    EXPECT_TRUE(l->ItemDetail()->Visible());
}

TEST_F(ListeBaux, OpeningTakesTheLeftButtonAndAsksAboveTwoContracts) {
    Contrat(Bail1, "LC-0001", "2026-01-05");
    Contrat(Bail2, "LC-0002", "2026-01-06");
    Contrat(BailResilie, "LC-0003", "2026-01-07", true);
    // The terminated contract is listed too, since the default includes them, which gives the
    // three rows that the question below counts.
    TListeEssai *l = Liste();
    TScriptedPrompts prompts({TPromptResult::No});
    // The right button does nothing: it returns false, asks nothing and leaves the scripted No for
    // the question that comes later.
    EXPECT_FALSE(l->OnDoubleClick(Qt::RightButton));
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // Nothing ticked: the focused contract opens alone, without a question.
    l->view()->DataController()->SetFocusedRecordIndex(0);
    l->OnDoubleClick(Qt::LeftButton);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(l->Ouverts.size(), 1);
    // Cleared so that the next checks count just what their own double-click opens.
    l->Ouverts.clear();
    l->view()->DataController()->SelectAll();
    // Three selected contracts are above the limit of two, so the question is asked, and the
    // scripted No is used up here.
    l->OnDoubleClick(Qt::LeftButton);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Attention vous êtes sur le point d'ouvrir 3 documents\r\nConfirmer s.v.p !"));
    EXPECT_TRUE(l->Ouverts.isEmpty()) << "No opens none";
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    // The selection is unchanged after the refusal, so the same double-click now opens the three
    // contracts.
    l->OnDoubleClick(Qt::LeftButton);
    EXPECT_EQ(l->Ouverts.size(), 3);
}

TEST_F(ListeBaux, TwoListsAreTheSameWhenTheirTenantAndArticleAre) {
    TListeContratLocationInfoParams a, b;
    EXPECT_TRUE(a.Compare(b));
    // The notary filters the list but is not part of what tells two lists apart.
    b.codenotaire = G(Notaire);
    EXPECT_TRUE(a.Compare(b)) << "the notary does not count";
    b.codecli = G(Locataire);
    EXPECT_FALSE(a.Compare(b));
    TFicheContratLocationInfoParams n1, n2;
    // Two contracts without an id are equal even though one has a category; as soon as one has an
    // id, they differ.
    n2.SetCodeCat(G(Cat));
    EXPECT_TRUE(n1.Compare(n2)) << "two new contracts";
    n2.SetId(G(Bail1));
    EXPECT_FALSE(n1.Compare(n2));
}
