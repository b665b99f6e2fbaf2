// The company page (its row, its three logos, the synchronised stores) and the exercise page,
// through the registry of settings pages as the settings window makes them.

#include "kit/Kv7MruEdit.h"
#include "platform/editors/CheckListBox.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/editors/ImageEdit.h"
#include "platform/prompts/Prompts.h"
#include "settings/FicheCloturePeriode.h"
#include "settings/FicheEntreprise.h"
#include "tests/settings/ParametresFixture.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

// Opens the company and exercise pages on rows that SetUp inserts, acts as the user would on their
// lists, pictures and dates, then reads the tables back after the save. The company page writes to
// two places, its own row with the store list in magsynchro, and one entreprise_media row per
// logo, and the tests check that each part can be saved without the other. Refused saves are
// checked as well: one error prompt, and the values still on the page.
const char *const kMagA = "0190eeee-0000-7000-8065-00000000000a";
const char *const kMagB = "0190eeee-0000-7000-8065-00000000000b";
const char *const kMagC = "0190eeee-0000-7000-8065-00000000000c";
const char *const kEntreprise = "0190eeee-0000-7000-8066-000000000001";

// Makes a small picture of one colour and returns it encoded as PNG. The bytes are what the tests
// compare, by length in the table and in full after a reload, so they come from a real encoder and
// not from an invented sequence.
QByteArray PngEntreprise(QRgb ACouleur) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(ACouleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// Gives the form in which a store id is written to magsynchro: the id ending in 00000000000a
// becomes the same id in upper case between braces, ending in 00000000000A}.
QString Braces(const char *AGuid) {
    return QLatin1Char('{') + QString::fromLatin1(AGuid).toUpper() + QLatin1Char('}');
}

} // namespace

class PagesEntrepriseTest : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it is
        // tested again here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The company table is emptied first so that it holds exactly one row, which the page
        // finds although Ouvrir passes no id. The stores' names follow the order of their ids, so
        // the list order A, B, C is also the order expected in the written text.
        db->ExecuteDirect(
            QStringLiteral("DELETE FROM entreprise; DELETE FROM magazin WHERE id::text LIKE "
                           "'0190eeee-0000-7000-8065-%';"
                           "INSERT INTO magazin (id, nom) VALUES ('%1', 'A DEPOT'), ('%2', 'B "
                           "BOUTIQUE'), ('%3', 'C ANNEXE');"
                           "INSERT INTO entreprise (id, nom1, magsynchro) VALUES ('%4', 'SARL ATLAS', "
                           "'%5');")
                .arg(QLatin1String(kMagA), QLatin1String(kMagB), QLatin1String(kMagC),
                     QLatin1String(kEntreprise),
                     // stored by hand: lower case, no braces, no parentheses, a stray part
                     QStringLiteral(" %1 , pas-un-id ").arg(QLatin1String(kMagB))));
    }
    TFrKvFicheEntreprise *Ouvrir() { return Page<TFrKvFicheEntreprise>(TSD_INFOENTREPRISE, TGUID()); }
    // Sums up the logos as number:length:dated, in number order and joined by commas. A picture of
    // 90 bytes on logo 1 with a modification date gives "1:90:true". string_agg gives NULL when
    // there is no row, which coalesce turns into an empty text.
    QString Logos() {
        return Valeur(
            QStringLiteral("SELECT coalesce(string_agg(logo_no || ':' || length(image) || ':' || "
                           "(datemodif IS NOT NULL), ',' ORDER BY logo_no), '') FROM entreprise_media "
                           "WHERE entreprise_id = '%1'")
                .arg(QLatin1String(kEntreprise)));
    }
};

// Needs no fixture, since both conversions are static functions on texts and ids.
TEST(MagSynchro, WrittenBracedInUpperCaseAndReadLeniently) {
    const TGUID a = G(kMagA), b = G(kMagB);
    EXPECT_EQ(TFrKvFicheEntreprise::TexteMagSynchro({a, b}),
              QLatin1Char('(') + Braces(kMagA) + QLatin1Char(',') + Braces(kMagB) + QLatin1Char(')'));
    // An empty list gives an empty text and not "()", though the reader accepts both.
    EXPECT_EQ(TFrKvFicheEntreprise::TexteMagSynchro({}), QString());
    // The third case has an opening parenthesis that is never closed, a word, and a part of 35
    // characters, one short of a GUID without braces. The unreadable parts are skipped, and the
    // ids come back in the order of the text, b before a, not sorted.
    const struct {
        QString Texte;
        QList<TGUID> Ids;
    } cas[] = {
        {TFrKvFicheEntreprise::TexteMagSynchro({a, b}), {a, b}},
        {QStringLiteral("  %1,%2 ").arg(Braces(kMagA), QLatin1String(kMagB)), {a, b}},
        {QStringLiteral("(%1 , xyz, 12345678901234567890123456789012345 ,%2")
             .arg(QLatin1String(kMagB), QLatin1String(kMagA)),
         {b, a}},
        {QStringLiteral("()"), {}},
        {QString(), {}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TFrKvFicheEntreprise::LireTexteMagSynchro(c.Texte), c.Ids) << c.Texte.toStdString();

    // Thirteen stores passed the old 512 characters; every store of a large dossier fits.
    QList<TGUID> beaucoup;
    // Forty braced ids of 38 characters, 39 commas and two parentheses make a text of 1561
    // characters, which must survive the round trip without being cut.
    for (int i = 0; i < 40; ++i)
        beaucoup << TGUID::New();
    EXPECT_EQ(TFrKvFicheEntreprise::LireTexteMagSynchro(TFrKvFicheEntreprise::TexteMagSynchro(beaucoup)),
              beaucoup);
}

TEST_F(PagesEntrepriseTest, StoresAreListedByNameTickedFromTheRecordAndWrittenInListOrder) {
    TScriptedPrompts prompts;
    TFrKvFicheEntreprise *p = Ouvrir();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("SARL ATLAS"));
    TKvCheckListBox *l = p->ListMagSync();
    ASSERT_EQ(l->Count(), 3);
    EXPECT_EQ(l->Caption(0), QStringLiteral("A DEPOT"));
    EXPECT_EQ(l->Caption(2), QStringLiteral("C ANNEXE"));
    EXPECT_FALSE(l->Checked(0));
    EXPECT_TRUE(l->Checked(1)) << "read without braces, in lower case";
    EXPECT_FALSE(p->ModifiedByUser());

    // C is ticked before A on purpose: the text written below is A, B, C, so it follows the list
    // and not the order of the clicks.
    l->ToggleByUser(2);
    l->ToggleByUser(0);
    EXPECT_TRUE(p->ModifiedByUser());
    ASSERT_TRUE(Sauver(p));
    const QString ecrit = QLatin1Char('(') + Braces(kMagA) + QLatin1Char(',') + Braces(kMagB) +
                          QLatin1Char(',') + Braces(kMagC) + QLatin1Char(')');
    EXPECT_EQ(Valeur(QStringLiteral("SELECT magsynchro FROM entreprise")), ecrit);

    p->alldesel()->click();
    EXPECT_FALSE(l->Checked(1));
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT magsynchro FROM entreprise")), QString()) << "none gives empty";
    p->allSel()->click();
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT magsynchro FROM entreprise")), ecrit);

    // An edited field saves with the stores.
    TKvTextEdit *nis = p->Editeur(QStringLiteral("Nis"));
    ASSERT_TRUE(nis);
    nis->setText(QStringLiteral("000916012345678"));
    // In Qt, setText on a line edit does not send textEdited, the signal that tells typing from a
    // change by program, so the test sends it itself.
    Q_EMIT nis->textEdited(nis->text());
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT nis FROM entreprise")), QStringLiteral("000916012345678"));
}

TEST_F(PagesEntrepriseTest, LogosAreInsertedReplacedAndDeletedByNumberAndSaveOnTheirOwn) {
    TScriptedPrompts prompts;
    // These rows get two bytes each and no modification date, so a later change of length or date
    // can only come from the page.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO entreprise_media (entreprise_id, logo_no, image) VALUES ('%1', 1, "
                       "'\\x0102'), ('%1', 2, '\\x0304')")
            .arg(QLatin1String(kEntreprise)));
    TFrKvFicheEntreprise *p = Ouvrir();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Logo(3).State(), dsInsert) << "an empty logo waits for a picture";
    EXPECT_FALSE(p->ModifiedByUser());

    const QByteArray rouge = PngEntreprise(qRgb(200, 0, 0)), bleu = PngEntreprise(qRgb(0, 0, 200));
    // One save has to handle the three cases together: a replaced picture, a removed one and a
    // first one.
    p->EditLogo(1)->SetPicture(rouge);
    p->EditLogo(2)->Clear();
    p->EditLogo(3)->SetPicture(bleu);
    EXPECT_TRUE(p->ModifiedByUser());
    // SauverFiche is called directly here, so the test clears the error flag first; a value left
    // from before would spoil the check that follows.
    p->InfoParams()->flgError = false;
    EXPECT_TRUE(p->SauverFiche()) << "only logos changed: the save still reports done";
    EXPECT_FALSE(p->InfoParams()->flgError);
    // Logo 1 was updated and carries a date, logo 2 has lost its row, and logo 3 was inserted and
    // has no date yet.
    EXPECT_EQ(Logos(), QStringLiteral("1:%1:true,3:%2:false").arg(rouge.size()).arg(bleu.size()));
    EXPECT_EQ(p->Logo(2).State(), dsInsert) << "a deleted logo can take a picture again";

    // Reloaded: the pictures come back from their rows.
    p->Actualiser(TGUID());
    EXPECT_EQ(p->EditLogo(3)->Donnees(), bleu);
    EXPECT_TRUE(p->EditLogo(2)->IsEmpty());
    p->InfoParams()->flgError = false;
    // False is no failure here: nothing changed since the reload, so there was nothing to save.
    EXPECT_FALSE(p->SauverFiche()) << "nothing to write";
}

TEST_F(PagesEntrepriseTest, ALogoTheServerRefusesKeepsThePageModified) {
    TFrKvFicheEntreprise *p = Ouvrir();
    ASSERT_TRUE(p);
    // The company row goes behind the page's back: its logo has nothing to belong to.
    db->ExecuteDirect(QStringLiteral("DELETE FROM entreprise"));
    p->EditLogo(1)->SetPicture(PngEntreprise(qRgb(0, 200, 0)));
    TScriptedPrompts prompts;
    // The picture's row refers to a company that no longer exists, so the server rejects the
    // insert and the save must report it.
    EXPECT_FALSE(Sauver(p));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    // The page must stay modified after the refusal; otherwise the picture would look saved and
    // the user would get no second chance to store it.
    EXPECT_TRUE(p->ModifiedByUser());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM entreprise_media")), QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------

class PagesExerciceTest : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three rows cover an active open exercise, an inactive closed one, and one without
        // dates. CASCADE also empties the tables that refer to periodeclotures, since PostgreSQL
        // refuses to truncate a referenced table alone.
        ExecAdmin(
            QStringLiteral("TRUNCATE periodeclotures CASCADE;"
                           "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture) VALUES "
                           "('0190eeee-0000-7000-8067-000000000001', 'Exercice 2025', '2025-01-01', "
                           "'2025-12-31', true, false),"
                           "('0190eeee-0000-7000-8067-000000000002', 'Exercice 2024', '2024-01-01', "
                           "'2024-12-31', false, true),"
                           "('0190eeee-0000-7000-8067-000000000003', 'Archives', NULL, NULL, false, true)"));
    }
    // A null id opens the page on a new exercise.
    TFrkVFicheCloturePeriode *Ouvrir(const char *AId) {
        return Page<TFrkVFicheCloturePeriode>(TSD_EXERCICE, AId ? G(AId) : TGUID());
    }
};

TEST_F(PagesExerciceTest, TheClosingButtonIsOfferedForTheActiveExerciseOnly) {
    // The null id stands for an exercise not saved yet: it offers no closing button and has an
    // empty title.
    const struct {
        const char *Id;
        bool Bouton;
        const char *Titre;
    } cas[] = {{"0190eeee-0000-7000-8067-000000000001", true, "Exercice 2025"},
               {"0190eeee-0000-7000-8067-000000000002", false, "Exercice 2024"},
               {nullptr, false, ""}};
    for (const auto &c : cas) {
        TFrkVFicheCloturePeriode *p = Ouvrir(c.Id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->BoutonClotureMontre(), c.Bouton) << c.Titre;
        EXPECT_EQ(p->GetTitleNode(), QString::fromUtf8(c.Titre));
        EXPECT_FALSE(p->ModifiedByUser());
    }
}

TEST_F(PagesExerciceTest, ANewExerciseStartsWithoutLimitsAndSavesWithItsFlagsUnset) {
    TScriptedPrompts prompts;
    TFrkVFicheCloturePeriode *p = Ouvrir(nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CloturePeriode().State(), dsInsert);
    // A missing date is a null value, not a zero date, and the editor shows it as "Pas de limite".
    EXPECT_TRUE(p->DateDeb()->IsNull());
    EXPECT_EQ(p->DateDeb()->text(), QStringLiteral("Pas de limite"));
    EXPECT_EQ(p->DateFin()->text(), QStringLiteral("Pas de limite"));

    // The name list: every exercise, in name order, the one being edited included.
    TFrkVFicheCloturePeriode *actif = Ouvrir("0190eeee-0000-7000-8067-000000000001");
    actif->Exercice()->setFocus();
    actif->Exercice()->RemplirListe();
    EXPECT_EQ(actif->Exercice()->Propositions(),
              QStringList({QStringLiteral("Archives"), QStringLiteral("Exercice 2024"),
                           QStringLiteral("Exercice 2025")}));

    p->Exercice()->lineEdit()->setText(QStringLiteral("Exercice 2026"));
    // Sent by hand for the same reason as on the company page: setText alone does not count as
    // typing.
    Q_EMIT p->Exercice()->lineEdit()->textEdited(p->Exercice()->lineEdit()->text());
    p->DateDeb()->ChoisirParUtilisateur(DateTime::FromQDate(QDate(2026, 1, 1)));
    ASSERT_TRUE(Sauver(p)) << erreurs.Rapports.value(0).Message.toStdString();
    // The end date was left alone and is stored as NULL. In SQL, joining a NULL with || makes the
    // whole text NULL, so getting this text also proves that actif and cloture were stored as
    // false and not left NULL.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT datedeb::date || '|' || (datefin IS NULL) || '|' || actif || '|' || "
                              "cloture FROM periodeclotures WHERE nom = 'Exercice 2026'")),
        QStringLiteral("2026-01-01|true|false|false"));

    // The server refuses a nameless exercise: the page keeps its values.
    TFrkVFicheCloturePeriode *sansNom = Ouvrir(nullptr);
    sansNom->DateDeb()->ChoisirParUtilisateur(DateTime::FromQDate(QDate(2027, 1, 1)));
    // Still empty at this point, which shows that the successful save above asked nothing and that
    // the one prompt counted below belongs to the refusal.
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_FALSE(Sauver(sansNom));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    // The chosen date is still in the editor after the refusal, so the user only has to add the
    // name.
    EXPECT_EQ(sansNom->DateDeb()->EditValue().toDouble(), DateTime::FromQDate(QDate(2027, 1, 1)));
}
