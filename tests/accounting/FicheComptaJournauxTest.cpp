// The accounting journals page over a real dossier, offscreen, made as the settings window makes
// it for each journal type: the defaults of a new journal written without input, the type shown
// as words and taken only from the list, the recent values, a type change that keeps the rest,
// blank required texts refused, and the deletion of a journal that pieces use refused.

#include "accounting/FicheComptaJournaux.h"

#include "data/KvPgSql.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/editors/Editors.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaFixture.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// Fixed ids for the two rows inserted by DeuxJournaux, so a test can open or query either journal
// by key without first reading back a generated id.
const char *const JBanque = "0190a1b2-0c02-7000-8001-000000000001";
const char *const JCaisse = "0190a1b2-0c02-7000-8001-000000000002";

// A page made by Page keeps its host widget in hotes until TearDown, so a test may open several
// pages and go on using the earlier ones.
class FicheComptaJournaux : public ComptaDossierTest {
protected:
    // The order matters: the hosts go first, then pending events are processed, and the base class
    // is torn down last, so that nothing still queued by a page runs after it.
    void TearDown() override {
        // The entries are QPointers: one whose widget is already destroyed reads as null, and
        // deleting null does nothing.
        for (QWidget *w : hotes)
            delete w;
        QCoreApplication::processEvents();
        ComptaDossierTest::TearDown();
    }
    // Left at its default, AId opens a new journal; a real id opens that record. The dynamic_cast
    // gives null when the result is not this page type, hence the ASSERT_NE after most calls.
    TFrKvFicheComptaJournaux *Page(int AType, const TGUID &AId = TGUID()) {
        auto *hote = new QWidget;
        hotes.append(hote);
        return dynamic_cast<TFrKvFicheComptaJournaux *>(
            SettingsDialogInfos().execute(hote, TSD_COMPTAJOURNAUX, AType, AId));
    }
    // Returns the first column of the first row. The two markers keep "no row" and "a row holding
    // NULL" apart from an empty string, and Eof is tested before the column is read.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof()         ? QStringLiteral("<aucune>")
               : q->AsIsNull(0) ? QStringLiteral("<null>")
                                : q->AsString(0);
    }
    // One journal of type 3 and one of type 4. The tests compare these texts literally, so a
    // change here must be carried into their expected strings.
    void DeuxJournaux() {
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO comptajournaux (id, typex, categorie, codejournal, fmtpiece) VALUES"
                           " ('%1', 3, 'JOURNAL DE BANQUE', 'JBANQUE', 'JBanque-@yy/#####'),"
                           " ('%2', 4, 'JOURNAL DE CAISSE', 'JCAISSE', 'JCaisse-@yy/#####')")
                .arg(QLatin1String(JBanque), QLatin1String(JCaisse)));
    }
    // Gives the dataset field behind an editor, so a test can write a value without going through
    // the widget. The tests call Edit on the dataset before they write.
    static TField *Champ(TFrKvFicheComptaJournaux *f, const char *ANom) {
        return f->ComptaJournaux().FieldByName(QLatin1String(ANom));
    }
    // Also streamed into failure messages, where no prompt may have been shown, so an empty list
    // gives an empty string instead of calling last() on it.
    QString DerniereQuestion() const {
        return prompts.Asked().isEmpty() ? QString() : prompts.Asked().last().Text;
    }

    TScriptedPrompts prompts;
    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> hotes;
};

TEST_F(FicheComptaJournaux, ANewJournalOfEachTypeStartsWithItsDefaultsAndIsSavedWithoutInput) {
    // Entry type - 1 has the same layout as the concat_ws query below: type, category, code, piece
    // format. The format itself contains a slash, which is harmless because only section 1, the
    // category, is cut out.
    const char *const attendus[] = {
        "1/JOURNAL DE VENTE/JVENTE/JVente-@yy/#####",
        "2/JOURNAL D'ACHAT/JACHAT/JAchat-@yy/#####",
        "3/JOURNAL DE BANQUE/JBANQUE/JBanque-@yy/#####",
        "4/JOURNAL DE CAISSE/JCAISSE/JCaisse-@yy/#####",
        "5/JOURNAL DES OPERATIONS DIVERSES/JOD/JOD-@yy/#####",
        "6/JOURNAL DES A-NOUVEAUX/JAN/JAN-@yy/#####",
        "7/JOURNAL DE PAIE/JPAIE/JPaie-@yy/#####",
        "8/JOURNAL DES EFFETS/JEFFET/JEffet-@yy/#####",
        "9/JOURNAL DES IMMOBILISATIONS/JIMMO/JImmo-@yy/#####",
        "10/JOURNAL DES STOCKS ET INVENTAIRES/JSTOCK/JStock-@yy/#####",
        "11/JOURNAL DE SITUATION ET DE CLOTURE/JCLOT/JClot-@yy/#####",
    };
    for (int type = 1; type <= 11; ++type) {
        SCOPED_TRACE(type);
        TFrKvFicheComptaJournaux *f = Page(type);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ComptaJournaux().State(), dsInsert);
        // A new page counts as modified from the start, which goes with the save below writing the
        // defaults although nothing was typed.
        EXPECT_TRUE(f->ModifiedByUser());
        EXPECT_EQ(f->Type()->currentText(), TFrKvFicheComptaJournaux::Types().at(type - 1));
        EXPECT_EQ(f->GetTitleNode(), QString::fromUtf8(attendus[type - 1]).section(QLatin1Char('/'), 1, 1));
        // Cleared just before saving, so that the value read afterwards can come only from this
        // save.
        f->InfoParams()->flgError = false;
        EXPECT_TRUE(f->SauverFiche());
        EXPECT_FALSE(f->InfoParams()->flgError) << DerniereQuestion().toStdString();
        EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', typex, categorie, codejournal, fmtpiece) FROM "
                                        "comptajournaux WHERE typex = %1")
                             .arg(type)),
                  QString::fromUtf8(attendus[type - 1]));
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptajournaux")), "11");
    // The page is registered for the eleven types and no other.
    EXPECT_EQ(SettingsDialogInfos().FindSetting(TSD_COMPTAJOURNAUX, 0), -1);
    EXPECT_EQ(SettingsDialogInfos().FindSetting(TSD_COMPTAJOURNAUX, 12), -1);
}

TEST_F(FicheComptaJournaux, TheTypeShowsAsWordsAndATextOutsideTheListIsRefused) {
    DeuxJournaux();
    TFrKvFicheComptaJournaux *f = Page(3, G(JBanque));
    ASSERT_NE(f, nullptr);
    TField *type = Champ(f, "typex");
    EXPECT_EQ(type->Text(), QStringLiteral("3 - Journal de banques"));
    EXPECT_EQ(f->Type()->currentText(), QStringLiteral("3 - Journal de banques"));
    // An existing journal opens in browse state, so the record is put in edit state before its
    // type field is written.
    f->ComptaJournaux().Edit();
    struct Cas {
        int valeur;
        const char *texte;
    };
    // Codes 1 to 11 have words. The values just outside, 0 and 12, and a negative one show as
    // empty text and raise no error.
    for (const Cas &c :
         {Cas{0, ""}, Cas{1, "1 - Journal des ventes"}, Cas{5, "5 - journal des opérations diverses"},
          Cas{11, "11 - Journal de situation et de clôture"}, Cas{12, ""}, Cas{-3, ""}}) {
        type->SetAsInteger(c.valeur);
        EXPECT_EQ(type->Text(), QString::fromUtf8(c.texte)) << c.valeur;
    }
    // The way back from words to code: entry i of the list must give i + 1, so entry 4, "5 -
    // journal des opérations diverses", gives 5.
    for (int i = 0; i < 11; ++i) {
        type->SetText(TFrKvFicheComptaJournaux::Types().at(i));
        EXPECT_EQ(type->AsInteger(), i + 1);
    }
    try {
        // This is a real type name but lacks its "1 - " prefix, so it matches no list entry.
        // ADD_FAILURE is reached only if SetText does not throw.
        type->SetText(QStringLiteral("Journal des ventes"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Choisissez un type dans la liste."));
    }
    // The refused text left the field alone: 11 is the code set by the last pass of the loop
    // above.
    EXPECT_EQ(type->AsInteger(), 11);
    type->Clear();
    EXPECT_EQ(type->Text(), QString());
}

TEST_F(FicheComptaJournaux, ATypeChangeKeepsTheRestAndBlankTextsAreRefused) {
    DeuxJournaux();
    TFrKvFicheComptaJournaux *f = Page(3, G(JBanque));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->ComptaJournaux().State(), dsBrowse);
    f->Type()->setCurrentIndex(7);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself. Index 7 is type 8.
    emit f->Type()->activated(7);
    EXPECT_TRUE(f->ModifiedByUser());
    f->InfoParams()->flgError = false;
    f->SauverFiche();
    ASSERT_FALSE(f->InfoParams()->flgError) << DerniereQuestion().toStdString();
    // Only the type moves from 3 to 8. The category, code and format stay those of the bank
    // journal and are not replaced by the type 8 defaults such as JEFFET.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT concat_ws('/', typex, categorie, codejournal, fmtpiece) FROM "
                                    "comptajournaux WHERE id = '%1'")
                         .arg(QLatin1String(JBanque))),
              QStringLiteral("8/JOURNAL DE BANQUE/JBANQUE/JBanque-@yy/#####"));

    for (const char *champ : {"categorie", "codejournal"}) {
        SCOPED_TRACE(champ);
        // Loads the cash journal again on each pass, so that each field is blanked on a record
        // whose other required text is still filled.
        f->Actualiser(G(JCaisse));
        f->ComptaJournaux().Edit();
        // Three spaces rather than an empty string: a text made only of blanks must count as
        // missing.
        Champ(f, champ)->SetAsString(QStringLiteral("   "));
        f->SetModifiedByUser(true);
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        EXPECT_TRUE(f->InfoParams()->flgError);
        EXPECT_EQ(
            DerniereQuestion(),
            QStringLiteral("Le champ '%1' doit avoir une valeur.").arg(Champ(f, champ)->DisplayLabel()));
        // Drops the blanked value and leaves edit state before the next pass loads the record
        // again.
        f->ComptaJournaux().Cancel();
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT categorie || codejournal FROM comptajournaux WHERE id = '%1'")
                         .arg(QLatin1String(JCaisse))),
              QStringLiteral("JOURNAL DE CAISSEJCAISSE"));
}

TEST_F(FicheComptaJournaux, RecentValuesAreDistinctAndSorted) {
    DeuxJournaux();
    // Adds a repeated category, a repeated code and an empty category. The empty one must not be
    // proposed, while JCPA, the code from the same row, must be.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptajournaux (typex, categorie, codejournal) VALUES"
                       " (3, 'JOURNAL DE BANQUE', 'JBNA'), (3, '', 'JCPA'), (5, 'AUTRES', 'JBNA')"));
    TFrKvFicheComptaJournaux *f = Page(3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Categorie()->Propositions(),
              (QStringList{"AUTRES", "JOURNAL DE BANQUE", "JOURNAL DE CAISSE"}));
    EXPECT_EQ(f->CodeJournal()->Propositions(), (QStringList{"JBANQUE", "JBNA", "JCAISSE", "JCPA"}));
    // The lists leave the defaults of the new journal in the editors.
    EXPECT_EQ(f->CodeJournal()->currentText(), QStringLiteral("JBANQUE"));
}

TEST_F(FicheComptaJournaux, AJournalThatPiecesUseIsNotDeleted) {
    DeuxJournaux();
    // One piece pointing at the bank journal is enough to block its deletion; the cash journal
    // stays unused for the second half of the test.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, "
                       "libelle) VALUES ('%1', '%2', 'JBanque-26/00001', '2026-03-02', 'Frais')")
            .arg(QLatin1String(POuvert), QLatin1String(JBanque)));
    TFrKvFicheComptaJournaux *f = Page(3, G(JBanque));
    ASSERT_NE(f, nullptr);
    // The answer is queued before the call because the confirmation is asked inside
    // SupprimerFiche. The refusal comes after it and is therefore the last prompt recorded.
    prompts.Add(TPromptResult::Yes);
    EXPECT_FALSE(f->SupprimerFiche());
    EXPECT_TRUE(DerniereQuestion().startsWith(QStringLiteral("Cette Fiche ne peut être supprimée")));
    EXPECT_TRUE(
        DerniereQuestion().contains(QStringLiteral("Le journal « JOURNAL DE BANQUE » est utilisé par des "
                                                   "pièces comptables : il ne peut pas être supprimé.")))
        << DerniereQuestion().toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptajournaux")), "2");

    // The same steps on the unused journal succeed, which shows that the refusal above came from
    // the piece and not from the page.
    TFrKvFicheComptaJournaux *g = Page(4, G(JCaisse));
    prompts.Add(TPromptResult::Yes);
    EXPECT_TRUE(g->SupprimerFiche());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptajournaux WHERE id = '%1'")
                         .arg(QLatin1String(JCaisse))),
              "0");
}

} // namespace
