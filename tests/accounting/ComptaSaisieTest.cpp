// The manual entry window, headless on a real dossier: reading a line from the editors, the
// balance proposal and the totals line, what adding, replacing and deleting keep, the control
// states and titles of each kind of piece and rights, the save's checks in their order, the
// validation that saves first, the reversal that opens an existing follow-up, the replacement
// prepared from the reversed piece, the duplication's label, the templates and the closing.

#include "accounting/ComptaSaisie.h"
#include "accounting/ComptaJson.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaSaisieFixture.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The last five characters of an id become the piece's number in the helper that inserts pieces:
// this one gives OD-26/00001. The expected titles and labels rely on that.
constexpr const char *PieceA = "0190a1b2-0c03-7000-8002-000000000001";
constexpr const char *PieceB = "0190a1b2-0c03-7000-8002-000000000002";

class ComptaSaisieFenetre : public ComptaSaisieDossierTest {
protected:
    // The window goes first, while the dossier of the base fixture is still there for whatever its
    // destruction needs.
    void TearDown() override {
        fenetre.reset();
        ComptaSaisieDossierTest::TearDown();
    }
    TFrComptaSaisie *Ouvrir(const TGUID &APiece = TGUID::Empty(), const char *APeriode = POuvert) {
        // Opening again destroys the previous window, and with it the frame that earlier calls
        // returned. A test must take the new pointer and copy any id it still needs beforehand. If
        // Initialiser raises, the member already owns the window, so it is freed by the next
        // opening or by TearDown.
        fenetre.reset(TFoBase::Create<TFoComptaSaisie>(nullptr, nullptr, true));
        fenetre->Saisie()->Initialiser(G(APeriode), APiece);
        return fenetre->Saisie();
    }
    // The message an opening raises ("<aucun>" when it opens).
    QString RefusOuverture(const TGUID &APiece) {
        // The window's own exceptions are read with Message(). Without a refusal the marker is
        // returned, which equals none of the expected texts.
        try {
            Ouvrir(APiece);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("<aucun>");
    }
    // Writes a manual piece with two lines of 100.00 straight into the dossier.
    void Piece(const char *AId, const char *AStatut, const char *ANature, bool AANouveaux = false,
               const char *ASource = nullptr, bool ASaisie = true) {
        // Inserting directly gives any mix of status, nature and source without going through the
        // steps that lead there. The validation date and user are filled only for the status
        // 'validee'; the title of a validated piece shows them. All values go in through one call
        // of arg, so a value is never searched for place markers itself.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, "
                "statut, "
                "nature_piece, saisie, anouveaux, piece_source_id, validee_le, validee_utilisateur) VALUES "
                "('%1', '%2', '%3', 'OD-26/%4', '2026-03-10', 'Loyer', '%5', '%6', %7, %8, %9, "
                "CASE WHEN '%5' = 'validee' THEN '2026-03-11 10:00'::timestamptz END, "
                "CASE WHEN '%5' = 'validee' THEN 'Essai' END);"
                "INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) VALUES "
                "('%1', 1, '613000', 'Loyer', 100, 0), ('%1', 2, '512000', 'Banque', 0, 100);")
                .arg(QLatin1String(AId), QLatin1String(POuvert), QLatin1String(JOd),
                     QLatin1String(AId).right(5), QLatin1String(AStatut), QLatin1String(ANature),
                     ASaisie ? QStringLiteral("true") : QStringLiteral("false"),
                     AANouveaux ? QStringLiteral("true") : QStringLiteral("false"),
                     ASource ? QStringLiteral("'%1'").arg(QLatin1String(ASource)) : QStringLiteral("NULL")));
    }
    // This fills the four editors and nothing more; the caller decides whether the line is read,
    // added or replaced. All four are set each time, so nothing remains from an earlier case or
    // from a proposed balance.
    static void Editeurs(TFrComptaSaisie *f, const char *ACompte, double ADebit, double ACredit,
                         const char *ALibelle = "") {
        f->Compte()->setText(QString::fromUtf8(ACompte));
        f->LibelleLigne()->setText(QString::fromUtf8(ALibelle));
        f->Debit()->SetValue(ADebit);
        f->Credit()->SetValue(ACredit);
    }
    // Deleting and opening a line act on the focused record of the grid, so the tests set it
    // explicitly before each of them.
    static void Focaliser(TFrComptaSaisie *f, int ALigne) {
        f->view()->DataController()->SetFocusedRecordIndex(ALigne);
    }
    // One text for the whole line lets a single comparison cover the account, the label and both
    // amounts, including the "0.00" on the unused side.
    static QString Ligne(const TJsonValue &l) {
        return QStringList{ComptaJson::Texte(l, "compte"), ComptaJson::Texte(l, "libelle"),
                           ComptaJson::Texte(l, "debit"), ComptaJson::Texte(l, "credit")}
            .join(u'|');
    }
    // Owns the window; the frame pointers used by the tests are valid only until this is reset.
    std::unique_ptr<TFoComptaSaisie> fenetre;
};

TEST_F(ComptaSaisieFenetre, LineReadFromTheEditors) {
    TFrComptaSaisie *f = Ouvrir();
    struct Cas {
        const char *compte;
        double debit, credit;
        const char *attendu; // the line, or the refusal
    };
    // The amount is rounded before it is tested: 0.004 becomes 0.00 and is refused like an empty
    // one. On a half the even cent wins: 10.015 lies between 10.01 and 10.02 and gives 10.02,
    // while 0.125 lies between 0.12 and 0.13 and gives 0.12. The account is trimmed, so blanks
    // alone count as no account.
    const Cas cas[] = {
        {"  ", 10, 0, "Choisissez le compte de la ligne."},
        {"613000", 10, 5, "Saisissez un seul montant positif, au débit ou au crédit."},
        {"613000", 0, 0, "Saisissez un seul montant positif, au débit ou au crédit."},
        {"613000", -10, 0, "Saisissez un seul montant positif, au débit ou au crédit."},
        {"613000", 0, -10, "Saisissez un seul montant positif, au débit ou au crédit."},
        {"613000", 0.004, 0, "Saisissez un seul montant positif, au débit ou au crédit."},
        {" 613000 ", 10.015, 0, "613000||10.02|0.00"}, // halves to the even cent, as typed
        {"613000", 0.125, 0, "613000||0.12|0.00"},
        {"512000", 0, 1234567.5, "512000||0.00|1234567.50"},
    };
    // The reader raises its refusals, so a line and a message end up in the same variable and one
    // table can hold both outcomes.
    for (const Cas &c : cas) {
        Editeurs(f, c.compte, c.debit, c.credit);
        QString obtenu;
        try {
            obtenu = Ligne(f->LireLigneEditeurs());
        } catch (const Exception &e) {
            obtenu = e.Message();
        }
        EXPECT_EQ(obtenu, QString::fromUtf8(c.attendu)) << c.compte << " " << c.debit << " " << c.credit;
    }
    // Through the button, a refusal shows in an error box and adds nothing.
    TScriptedPrompts prompts({TPromptResult::OK});
    // The method raises, whereas a click must not let an exception out: the button's handler turns
    // it into a box. The script holds one answer, for that box.
    Editeurs(f, "", 10, 0);
    f->BtAjouter()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().at(0).Kind, TPromptKind::Error);
    EXPECT_EQ(prompts.Asked().at(0).Text, QStringLiteral("Choisissez le compte de la ligne."));
    EXPECT_TRUE(f->Lignes().empty());
}

TEST_F(ComptaSaisieFenetre, BalanceProposalTotalsAndWhatEachLineOperationKeeps) {
    TFrComptaSaisie *f = Ouvrir();
    EXPECT_EQ(f->Totaux()->text(), QStringLiteral("Aucune ligne."));
    Editeurs(f, "613000", 100, 0, "Loyer de mars");
    f->AjouterLigne();
    // The label stays for the next line; the editors propose the balancing credit.
    EXPECT_EQ(f->LibelleLigne()->text(), QStringLiteral("Loyer de mars"));
    EXPECT_EQ(f->Compte()->text(), QString());
    EXPECT_DOUBLE_EQ(f->Debit()->Value(), 0);
    // The proposal is the difference between the totals put on the lighter side: 100 in debit
    // against 0 in credit gives a credit of 100. The user then has only the account to choose.
    EXPECT_DOUBLE_EQ(f->Credit()->Value(), 100);
    EXPECT_TRUE(f->Modifie());
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("libelle_compte"), 0).toString(),
              QStringLiteral("Locations"));
    EXPECT_TRUE(f->view()->GetValueByColName(QStringLiteral("credit"), 0).isNull()); // "0.00" shows blank

    f->Compte()->setText(QStringLiteral("512000"));
    // The proposed 100 is overwritten to leave a gap of one cent. The label is not typed again, so
    // this line takes the "Loyer de mars" that stayed in its editor.
    f->Credit()->SetValue(99.99);
    f->AjouterLigne();
    // The expected amounts go through the formatter for amounts instead of being written out, so
    // the test does not depend on separators.
    const QString m = FormaterTexteMontant(QStringLiteral("100.00"), 2);
    EXPECT_EQ(f->Totaux()->text(),
              QStringLiteral("2 ligne(s) — total débit %1 ; total crédit %2 ; écart %3 — à "
                             "équilibrer avant validation")
                  .arg(m, FormaterTexteMontant(QStringLiteral("99.99"), 2),
                       FormaterTexteMontant(QStringLiteral("0.01"), 2)));
    // The gap of 100.00 - 99.99 = 0.01 is now proposed on the credit side, computed from the
    // amounts to the cent.
    EXPECT_DOUBLE_EQ(f->Credit()->Value(), 0.01);

    // Double click on the second line, replace it: the order stays, the label is cleared.
    Focaliser(f, 1);
    // Opening the record copies the line into the editors and remembers its index. The replace
    // button is enabled only while such a line is loaded.
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
    EXPECT_EQ(f->LigneChargee(), 1);
    EXPECT_TRUE(f->BtRemplacerLigne()->isEnabled());
    EXPECT_DOUBLE_EQ(f->Credit()->Value(), 99.99);
    f->Credit()->SetValue(100);
    f->ModifierLigne();
    // The replaced line stays second and keeps its label, since the label was loaded with it.
    // Replacing then clears the label and forgets the loaded index, unlike adding, which leaves
    // the label for the next line.
    EXPECT_EQ(Ligne(f->Lignes().at(1)), QStringLiteral("512000|Loyer de mars|0.00|100.00"));
    EXPECT_EQ(f->LibelleLigne()->text(), QString());
    EXPECT_FALSE(f->BtRemplacerLigne()->isEnabled());
    EXPECT_TRUE(f->Totaux()->text().endsWith(QStringLiteral(" — pièce équilibrée")))
        << f->Totaux()->text().toStdString();
    // Once the entry is balanced there is nothing left to propose, and both amounts return to
    // zero.
    EXPECT_DOUBLE_EQ(f->Debit()->Value(), 0);
    EXPECT_DOUBLE_EQ(f->Credit()->Value(), 0);

    // Without a loaded line, "Remplacer" refuses; deleting takes the focused line.
    EXPECT_THROW(f->ModifierLigne(), Exception);
    // Any text will do here: it only has to be there for the deletion to clear it.
    f->LibelleLigne()->setText(QStringLiteral("x"));
    Focaliser(f, 0);
    f->SupprimerLigne();
    ASSERT_EQ(f->Lignes().size(), 1u);
    EXPECT_EQ(ComptaJson::Texte(f->Lignes().at(0), "compte"), QStringLiteral("512000"));
    EXPECT_EQ(f->LibelleLigne()->text(), QString());
    // Only the credit of 100 is left, so the proposal changes side and becomes a debit of 100.
    EXPECT_DOUBLE_EQ(f->Debit()->Value(), 100);
    Focaliser(f, 0);
    f->SupprimerLigne();
    try {
        // With no line there is no focused record, and the method raises. ADD_FAILURE reports the
        // case where it returns normally, which the catch alone would let pass.
        f->SupprimerLigne();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sélectionnez la ligne à supprimer."));
    }
    EXPECT_EQ(f->Totaux()->text(), QStringLiteral("Aucune ligne."));
}

TEST_F(ComptaSaisieFenetre, TotalsLine) {
    struct Cas {
        const char *lignes, *suffixe;
    };
    // Equal totals are not enough: 0.00 against 0.00 still has to be balanced, because a piece
    // without amounts cannot be validated. An empty amount counts as zero, so the last row
    // compares 100.00 with 99.99.
    const Cas cas[] = {
        {R"([{"debit":"0.00","credit":"0.00"}])", " — à équilibrer avant validation"},
        {R"([{"debit":"100.00","credit":"0.00"},{"debit":"0.00","credit":"100.00"}])", " — pièce équilibrée"},
        {R"([{"debit":"100.00","credit":"0.00"},{"debit":"","credit":"99.99"}])",
         " — à équilibrer avant validation"},
    };
    for (const Cas &c : cas)
        EXPECT_TRUE(TFrComptaSaisie::TexteTotaux(ComptaJson::Lire(QLatin1String(c.lignes)))
                        .endsWith(QString::fromUtf8(c.suffixe)))
            << c.lignes;

    // A saved entry whose lines were all removed shows its nil totals, not the text of an entry
    // still being typed.
    Piece(PieceA, "brouillon", "origine");
    // The lines are deleted behind the window's back, so it opens on a saved piece that has none.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM comptaecritures WHERE piece_id = '%1'").arg(QLatin1String(PieceA)));
    TFrComptaSaisie *f = Ouvrir(G(PieceA));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    const QString texte = f->Totaux()->text();
    EXPECT_TRUE(texte.startsWith(QStringLiteral("0 ligne(s) — total débit 0"))) << texte.toStdString();
    EXPECT_TRUE(texte.endsWith(QStringLiteral(" — à équilibrer avant validation"))) << texte.toStdString();
}

TEST_F(ComptaSaisieFenetre, ControlStatesAndTitles) {
    Piece(PieceA, "brouillon", "origine");
    Piece("0190a1b2-0c03-7000-8002-000000000003", "brouillon", "contrepassation", false, PieceA);
    Piece("0190a1b2-0c03-7000-8002-000000000004", "brouillon", "origine", true);
    Piece("0190a1b2-0c03-7000-8002-000000000005", "validee", "origine");
    Piece("0190a1b2-0c03-7000-8002-000000000006", "validee", "origine");
    // This draft names piece 6 as its source, which gives piece 6 a reversal, while piece 5 has
    // none. That difference decides whether the button creates a reversal or opens the existing
    // one.
    Piece("0190a1b2-0c03-7000-8002-000000000007", "brouillon", "contrepassation", false,
          "0190a1b2-0c03-7000-8002-000000000006");
    // The source is inserted before the validated reversal that names it. Piece 8 is the only one
    // in the table for which a replacement can be prepared.
    Piece("0190a1b2-0c03-7000-8002-000000000009", "validee", "origine");
    Piece("0190a1b2-0c03-7000-8002-000000000008", "validee", "contrepassation", false,
          "0190a1b2-0c03-7000-8002-000000000009");
    struct Cas {
        const char *piece; // null: a new piece
        // The rights are set anew for each row, as JSON that withdraws one of them; an empty text
        // withdraws nothing.
        const char *actions;
        // journal, date, label, add, save, validate, reverse, replace, open period and date
        const char *etats;
        const char *titre;
    };
    const char *tout = "";
    const char *sansValider = R"({"comptabilite.valider": false})";
    const char *sansGenerer = R"({"comptabilite.generer": false})";
    // Each digit is one control in the order given above, 1 when enabled. A new piece has
    // 1111100000: it can be filled and saved, but not validated before it exists. Once saved it
    // has 0111110000, the journal being fixed by the number. Without 'generer' a draft keeps only
    // its date and validation, 0100010000. Opening balances keep validation alone, and a validated
    // piece has only the controls of its follow-up.
    const Cas cas[] = {
        {nullptr, tout, "1111100000",
         "Nouvelle opération diverse : choisissez le journal, la date et le libellé, puis saisissez les "
         "lignes."},
        {PieceA, tout, "0111110000",
         "Pièce OD-26/00001 — origine — brouillon. Les lignes restent modifiables jusqu’à la validation."},
        {PieceA, sansValider, "0111100000", nullptr},
        {PieceA, sansGenerer, "0100010000", nullptr},
        {"0190a1b2-0c03-7000-8002-000000000003", tout, "0100010000",
         "Pièce OD-26/00003 — contrepassation — brouillon — pièce source OD-26/00001. Inversion des "
         "écritures "
         "d’origine : vérifiez puis validez."},
        {"0190a1b2-0c03-7000-8002-000000000004", tout, "0000010000",
         "Pièce OD-26/00004 — origine — brouillon. À-nouveaux calculés par la clôture comptable : vérifiez "
         "puis "
         "validez tels quels."},
        {"0190a1b2-0c03-7000-8002-000000000005", tout, "0000001011",
         "Pièce OD-26/00005 — origine — validée le 2026-03-11 10:00:00 par Essai. Pièce figée."},
        {"0190a1b2-0c03-7000-8002-000000000005", sansGenerer, "0000000000", nullptr},
        // with its reversal: the button opens it, also without 'generer'
        {"0190a1b2-0c03-7000-8002-000000000006", sansGenerer, "0000001000", nullptr},
        {"0190a1b2-0c03-7000-8002-000000000008", tout, "0000000111", nullptr},
    };
    for (const Cas &c : cas) {
        // The rights are set before the window opens, so that it builds its state under them.
        Acces(QString::fromUtf8(c.actions));
        TFrComptaSaisie *f = Ouvrir(c.piece ? G(c.piece) : TGUID::Empty());
        QString etats;
        // This order must follow that of the digits in the table. The correction date is added
        // after the loop as the tenth digit.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 f->Journal(), f->DateComptable(), f->Libelle(), f->BtAjouter(), f->BtEnregistrer(),
                 f->BtValider(), f->BtContrepasser(), f->BtRemplacement(), f->ExerciceOuvert()})
            etats += w->isEnabled() ? u'1' : u'0';
        etats += f->DateCorrection()->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(etats, QLatin1String(c.etats)) << (c.piece ? c.piece : "nouvelle") << " " << c.actions;
        if (c.titre) {
            EXPECT_EQ(f->Titre()->text(), QString::fromUtf8(c.titre));
        }
        // Templates and duplication stay available in every row, even on a frozen piece or without
        // 'generer'.
        EXPECT_TRUE(f->BtChargerTrame()->isEnabled() && f->BtSauverTrame()->isEnabled() &&
                    f->BtDupliquer()->isEnabled());
    }
    Acces(QString());
    // The reversal of piece 6 is only a draft, yet the button already offers to open it.
    EXPECT_EQ(Ouvrir(G("0190a1b2-0c03-7000-8002-000000000006"))->BtContrepasser()->text(),
              QStringLiteral("Ouvrir la contrepassation"));
    EXPECT_EQ(Ouvrir(G("0190a1b2-0c03-7000-8002-000000000005"))->BtContrepasser()->text(),
              QStringLiteral("Contrepasser"));
}

TEST_F(ComptaSaisieFenetre, OpeningRefusals) {
    // The last argument clears the flag of a manual piece, which is what makes this window refuse
    // it.
    Piece(PieceB, "brouillon", "origine", false, nullptr, false);
    EXPECT_EQ(
        RefusOuverture(G(PieceB)),
        QStringLiteral("Cette pièce est générée depuis un document : ouvrez-la depuis sa prévisualisation."));
    EXPECT_EQ(RefusOuverture(G("0190a1b2-0c03-7000-8002-0000000000ff")),
              QStringLiteral("Pièce comptable introuvable."));
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // Without 'generer' only a new piece is refused at opening; the table of control states shows
    // an existing one opening under the same rights.
    EXPECT_EQ(RefusOuverture(TGUID::Empty()),
              QStringLiteral("Saisie comptable non autorisée pour ce groupe."));
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    EXPECT_EQ(RefusOuverture(TGUID::Empty()),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
}

TEST_F(ComptaSaisieFenetre, SaveChecksInOrderThenNumbers) {
    TFrComptaSaisie *f = Ouvrir();
    EXPECT_EQ(f->Journal()->ItemText(0), QStringLiteral("OD - Opérations diverses")); // type 5 first
    EXPECT_EQ(f->ListeJournaux().at(0), G(JOd));
    // The lines are valid from the start, so the refusals below come from the header alone.
    f->DefinirLignes(ComptaJson::Lire(LignesLoyer()));
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
    // Journal, date and label are all missing at first, then filled in one after the other. Each
    // attempt must therefore name the first field still missing, which fixes the order of the
    // checks.
    f->Journal()->SetItemIndex(-1);
    f->DateComptable()->SetDate(NullDate);
    EXPECT_FALSE(f->Enregistrer());
    f->Journal()->SetItemIndex(0);
    EXPECT_FALSE(f->Enregistrer());
    f->DateComptable()->SetDate(DateTime::EncodeDate(2026, 3, 15));
    f->Libelle()->setText(QStringLiteral("   "));
    EXPECT_FALSE(f->Enregistrer());
    QStringList messages;
    for (const TPromptRequest &r : prompts.Asked())
        messages << r.Text;
    // Comparing the whole list checks the order and also that each failed save shows a single box.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Choisissez le journal."),
                                     QStringLiteral("Renseignez la date comptable."),
                                     QStringLiteral("Renseignez le libellé de la pièce.")}));

    // The surrounding blanks are removed before saving, as the label read from the database shows.
    f->Libelle()->setText(QStringLiteral(" Loyer de mars "));
    ASSERT_TRUE(f->Enregistrer());
    EXPECT_EQ(f->Numero(), QStringLiteral("OD-26/00001"));
    EXPECT_EQ(f->Statut(), QStringLiteral("brouillon"));
    EXPECT_FALSE(f->Modifie());
    // The number has been taken from the journal's counter, so the journal can no longer change.
    EXPECT_FALSE(f->Journal()->isEnabled());
    EXPECT_TRUE(f->BtValider()->isEnabled());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT libelle FROM comptapieces")), QStringLiteral("Loyer de mars"));
    // The piece's period comes from the answer; a second save updates the same piece.
    EXPECT_EQ(f->PeriodeId(), G(POuvert));
    f->Libelle()->setText(QStringLiteral("Loyer d'avril"));
    EXPECT_TRUE(f->Modifie());
    ASSERT_TRUE(f->Enregistrer());
    // max() is there only because count(*) makes the query an aggregate. With a single piece it
    // returns that piece's label, so the text proves both that no second piece was created and
    // that the first was updated.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) || ' ' || max(libelle) FROM comptapieces")),
              QStringLiteral("1 Loyer d'avril"));
}

TEST_F(ComptaSaisieFenetre, ValidatingAModifiedDraftSavesFirst) {
    TFrComptaSaisie *f = Ouvrir();
    f->DefinirLignes(ComptaJson::Lire(LignesLoyer()));
    f->Libelle()->setText(QStringLiteral("Loyer"));
    f->DateComptable()->SetDate(DateTime::EncodeDate(2026, 3, 15));
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        // Called directly, validation raises when the piece has never been saved. The wrapper
        // turns that into a box, and the scripted prompts record its text.
        ExecuterActionCompta([&] { f->Valider(); });
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().at(0).Text,
                  QStringLiteral("Enregistrez le brouillon avant de le valider."));
    }
    ASSERT_TRUE(f->Enregistrer());
    // This third line makes the entry unbalanced, with 120.00 in debit against 100.00 in credit,
    // and leaves the draft modified since its last save.
    Editeurs(f, "613000", 20, 0);
    f->AjouterLigne();
    {
        // The answer is no, yet the database holds three lines afterwards: the draft is saved
        // before the question is asked. Declining gives up the validation, not the save.
        TScriptedPrompts prompts({TPromptResult::No});
        f->Valider();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().at(0).Text,
                  QStringLiteral("Valider définitivement la pièce OD-26/00001 à la date du "
                                 "15/03/2026 ? Ses écritures seront figées."));
    }
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT statut || ' ' || (SELECT count(*) FROM comptaecritures) FROM comptapieces")),
              QStringLiteral("brouillon 3"));
    EXPECT_FALSE(f->Modifie());
    {
        // Unbalanced: the server refuses, the window keeps the draft.
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        // Two answers are needed, yes to the confirmation and OK to the server's refusal. The
        // window has to keep the status it had, since nothing was validated.
        f->BtValider()->click();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_TRUE(prompts.Asked().at(1).Text.contains(QStringLiteral("n'est pas équilibrée")))
            << prompts.Asked().at(1).Text.toStdString();
        EXPECT_EQ(f->Statut(), QStringLiteral("brouillon"));
    }
    // Removing the third line brings both totals back to 100.00. The change is not saved here; the
    // validation that follows has to do it first, or the server would still see the unbalanced
    // entry.
    Focaliser(f, 2);
    f->SupprimerLigne();
    {
        TScriptedPrompts prompts({TPromptResult::Yes});
        f->BtValider()->click();
        // The script has a single answer. An extra box, such as a failed save, would be reported
        // as unexpected.
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
    }
    EXPECT_EQ(f->Statut(), QStringLiteral("validee"));
    EXPECT_TRUE(f->Titre()->text().endsWith(QStringLiteral(" par Essai. Pièce figée.")))
        << f->Titre()->text().toStdString();
    EXPECT_FALSE(f->Editable());
    EXPECT_TRUE(f->BtContrepasser()->isEnabled());
    // The refusal must also come from the method itself, because a call from code does not pass
    // through the disabled button.
    try {
        f->AjouterLigne();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cette pièce n’est pas modifiable."));
    }
}

TEST_F(ComptaSaisieFenetre, ReversalThenReplacementFromTheReversedLines) {
    Piece(PieceA, "validee", "origine");
    TFrComptaSaisie *f = Ouvrir(G(PieceA));
    // The script serves both clicks: OK closes the message about the missing date, and yes
    // confirms the creation once the date is set.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::Yes});
    f->DateCorrection()->SetDate(NullDate);
    f->BtContrepasser()->click();
    f->DateCorrection()->SetDate(DateTime::EncodeDate(2026, 4, 1));
    f->BtContrepasser()->click();
    EXPECT_EQ(prompts.Asked().at(0).Text,
              QStringLiteral("Choisissez l’exercice ouvert et la date de correction."));
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked().at(1).Text,
              QStringLiteral(
                  "Créer le brouillon de contrepassation au 01/04/2026 dans Exercice 2026 ? Les débits et "
                  "crédits de la pièce seront inversés."));
    // The same frame now shows the reversal that was just created, in place of the original.
    EXPECT_EQ(f->Nature(), QStringLiteral("contrepassation"));
    EXPECT_EQ(Ligne(f->Lignes().at(0)), QStringLiteral("613000|Loyer|0.00|100.00"));
    // Copied now, because the next opening destroys this frame.
    const TGUID reversal = f->PieceId();

    // Validated, the reversal prepares its replacement on the client: the reversed piece's lines.
    db->ExecuteDirect(QStringLiteral("UPDATE comptapieces SET statut = 'validee' WHERE id = '%1'")
                          .arg(GuidToText(reversal)));
    f = Ouvrir(reversal);
    f->DateCorrection()->SetDate(DateTime::EncodeDate(2026, 4, 2));
    f->Remplacer();
    EXPECT_EQ(f->Nature(), QStringLiteral("remplacement"));
    // Nothing has been written yet: the empty id marks a new piece, and the reversal's id is kept
    // aside to be sent as its source at the save.
    EXPECT_TRUE(f->PieceId().IsEmpty());
    EXPECT_EQ(f->RemplacementDe(), reversal);
    EXPECT_EQ(f->Libelle()->text(), QStringLiteral("Remplacement : OD-26/00001"));
    EXPECT_EQ(ComptaJson::TexteDate(f->DateComptable()->Date()), QStringLiteral("2026-04-02"));
    // The lines are those of the reversed piece, debit 100.00 on 613000, and not the reversal's,
    // which has them on the credit side. The date comes from the correction date set above.
    EXPECT_EQ(Ligne(f->Lignes().at(0)), QStringLiteral("613000|Loyer|100.00|0.00"));
    EXPECT_EQ(f->Titre()->text(),
              QStringLiteral(
                  "Remplacement de la pièce OD-26/00001 : corrigez les lignes reprises, puis enregistrez."));
    EXPECT_TRUE(f->Modifie());
    ASSERT_TRUE(f->Enregistrer());
    EXPECT_EQ(
        Valeur(QStringLiteral(
                   "SELECT nature_piece || ' ' || (piece_source_id = '%1') FROM comptapieces WHERE id = '%2'")
                   .arg(GuidToText(reversal), GuidToText(f->PieceId()))),
        QStringLiteral("remplacement true"));

    // Both follow-ups now open the existing piece, even without 'generer'.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // Taken before the window is replaced, to compare with the piece that the button opens.
    const TGUID remplacement = f->PieceId();
    f = Ouvrir(reversal);
    EXPECT_EQ(f->BtRemplacement()->text(), QStringLiteral("Ouvrir le remplacement"));
    f->Remplacer();
    EXPECT_EQ(f->PieceId(), remplacement);
    f = Ouvrir(G(PieceA));
    // The original already has its reversal, so no date is set and no confirmation is scripted:
    // the existing piece is opened.
    f->Contrepasser();
    EXPECT_EQ(f->PieceId(), reversal);
}

TEST_F(ComptaSaisieFenetre, DuplicationLabel) {
    Piece(PieceA, "validee", "origine");
    struct Cas {
        const char *libelle, *attendu;
    };
    // The label is trimmed, then prefixed unless it already begins with the prefix, so a copy of a
    // copy does not pile them up. The comparison is case-sensitive: "copie — Loyer" is not
    // recognised and gets the prefix.
    const Cas cas[] = {{" Loyer ", "Copie — Loyer"},
                       {"Copie — Loyer", "Copie — Loyer"},
                       {"copie — Loyer", "Copie — copie — Loyer"}};
    for (const Cas &c : cas) {
        // Duplicating turns the window into a new piece, so each case starts again from the stored
        // one.
        TFrComptaSaisie *f = Ouvrir(G(PieceA));
        f->Libelle()->setText(QString::fromUtf8(c.libelle));
        f->DupliquerPieceClick();
        EXPECT_EQ(f->Libelle()->text(), QString::fromUtf8(c.attendu));
        // The source is validated, but the copy has no id, starts as an original and is editable.
        // It is dated today and not 2026-03-10, and its journal can be chosen because it has no
        // number yet.
        EXPECT_TRUE(f->PieceId().IsEmpty());
        EXPECT_EQ(f->Nature(), QStringLiteral("origine"));
        EXPECT_EQ(f->Lignes().size(), 2u);
        EXPECT_TRUE(f->Editable());
        EXPECT_TRUE(f->Journal()->isEnabled());
        EXPECT_EQ(f->DateComptable()->Date(), DateTime::Today());
    }
    TFrComptaSaisie *f = Ouvrir();
    TScriptedPrompts prompts({TPromptResult::OK});
    f->DupliquerPieceClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    // With no lines there is nothing to copy; this is shown as information, not as an error, and
    // the piece stays as it is.
    EXPECT_EQ(prompts.Asked().at(0).Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked().at(0).Text, QStringLiteral("Aucune ligne à dupliquer."));
}

TEST_F(ComptaSaisieFenetre, TemplatesSavedThenLoadedByNumber) {
    TFrComptaSaisie *f = Ouvrir();
    {
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        // The window asks for at least two lines, although the server function itself accepts a
        // template with none.
        f->SauverTrameClick();
        EXPECT_EQ(prompts.Asked().at(0).Text,
                  QStringLiteral("Saisissez au moins deux lignes avant d'enregistrer une trame récurrente."));
        f->ChargerTrameClick();
        EXPECT_EQ(prompts.Asked().at(1).Text,
                  QStringLiteral("Aucune trame d'OD enregistrée. Créez une pièce puis "
                                 "cliquez sur « Enregistrer trame »."));
    }
    f->DefinirLignes(ComptaJson::Lire(LignesLoyer("75.00", "75.00")));
    {
        // Three answers for three boxes: the code, the label and the final message. The two typed
        // texts are queued separately and must be added in the order in which they are asked.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
        prompts.AddText(QStringLiteral(" loyer_mens "));
        prompts.AddText(QStringLiteral("Loyer mensuel"));
        f->SauverTrameClick();
        ASSERT_EQ(prompts.Asked().size(), 3);
        EXPECT_EQ(prompts.Asked().at(0).Caption, QStringLiteral("Enregistrer comme trame OD (1/2)"));
        // The message shows the code in its stored form, trimmed and upper-cased, not as it was
        // typed.
        EXPECT_EQ(prompts.Asked().at(2).Text,
                  QStringLiteral("Trame « LOYER_MENS » enregistrée et réutilisable depuis toute saisie OD."));
    }
    // Stored directly because the window would refuse a template without lines. It sorts before
    // LOYER_MENS and so becomes number 1 in the list.
    Appeler(QStringLiteral(
        "SELECT public.compta_trame_enregistrer(NULL, 'AMORT', 'Amortissements', NULL, '[]')::text"));

    // A new piece: a bad number refuses, then the second template fills lines and label.
    f = Ouvrir();
    {
        // The first attempt uses two answers, one for the number and one for the refusal of 3 in a
        // list of two. The third is for the second attempt.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
        prompts.AddText(QStringLiteral("3"));
        f->BtChargerTrame()->click();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked().at(0).Text,
                  QStringLiteral(
                      "Entrez le numéro de la trame à charger :\n1. AMORT — Amortissements\n2. LOYER_MENS — "
                      "Loyer mensuel\n"));
        EXPECT_EQ(prompts.Asked().at(1).Text, QStringLiteral("Numéro de trame invalide."));
        // The number is trimmed before it is read, and it counts from 1: " 2 " picks LOYER_MENS.
        prompts.AddText(QStringLiteral(" 2 "));
        f->ChargerTrameClick();
    }
    EXPECT_EQ(f->Lignes().size(), 2u);
    EXPECT_EQ(ComptaJson::Texte(f->Lignes().at(0), "debit"), QStringLiteral("75.00"));
    // The piece had no label, so the template's is used; a label already typed would stay, as the
    // next step shows.
    EXPECT_EQ(f->Libelle()->text(), QStringLiteral("Loyer mensuel"));
    EXPECT_TRUE(f->Modifie());
    // A piece that has a label keeps it.
    f->Libelle()->setText(QStringLiteral("Mon loyer"));
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        prompts.AddText(QStringLiteral("1"));
        f->ChargerTrameClick();
    }
    // Template 1 has no lines, so loading it empties the piece: its lines replace those already
    // entered and are not added to them.
    EXPECT_TRUE(f->Lignes().empty());
    EXPECT_EQ(f->Libelle()->text(), QStringLiteral("Mon loyer"));
}

TEST_F(ComptaSaisieFenetre, ClosingSavesAModifiedPieceWithLines) {
    // Without lines: closes without saving.
    TFrComptaSaisie *f = Ouvrir();
    // The label alone marks the piece as modified, but without lines there is no entry worth
    // saving. No prompt is scripted, since closing must not ask anything.
    f->Libelle()->setText(QStringLiteral("Loyer"));
    fenetre->show();
    EXPECT_TRUE(fenetre->close());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces")), QStringLiteral("0"));

    // With lines and no label: the save fails and the window stays.
    f = Ouvrir();
    f->DefinirLignes(ComptaJson::Lire(LignesLoyer()));
    // The lines are set from code, so the header change is signalled explicitly to make the window
    // count as modified.
    f->EnteteModifie();
    fenetre->show();
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        // close() returns false when the window refuses to go. The failed save must block it, or
        // the lines would be lost with the window.
        EXPECT_FALSE(fenetre->close());
        EXPECT_EQ(prompts.Asked().at(0).Text, QStringLiteral("Renseignez le libellé de la pièce."));
    }
    EXPECT_TRUE(fenetre->isVisible());
    f->Libelle()->setText(QStringLiteral("Loyer"));
    // Closing saves the piece by itself: the test never calls Enregistrer, and the single piece
    // counted below comes from here.
    EXPECT_TRUE(fenetre->close());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces")), QStringLiteral("1"));
}

} // namespace
