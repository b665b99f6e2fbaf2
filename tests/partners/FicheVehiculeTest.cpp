// The vehicle record over a real dossier, offscreen: the required fields, the owner taken from
// the window or the chooser, "Ajouter", the history read when its tab is shown, the grid's wheel
// and shortcuts, and the soft delete.

#include "partners/FicheVehicule.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/partners/VehiculesDonnees.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

namespace {

using namespace VehiculesDonnees;

TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The record with the chooser and the documents it opens scripted.
class TFrFicheEssai : public TFrKvFicheVehicule {
public:
    using TFrKvFicheVehicule::TFrKvFicheVehicule;
    QList<TGUID> Choix;        // the chooser's answers, in order (empty: gave up)
    QList<TGUID> ChoixOuverts; // the client each chooser was opened on
    // Ids passed to OuvrirDocument, in call order, so a test can check what a double click opens
    // without a document window.
    QList<TGUID> Documents;

protected:
    // The argument is noted before any answer is given, so an opening counts even when the script
    // is empty. Each queued answer serves one opening. With none left the empty GUID comes back,
    // which the record takes as giving up.
    TGUID ChoisirClient(const TGUID &ACourant) override {
        ChoixOuverts << ACourant;
        return Choix.isEmpty() ? TGUID::Empty() : Choix.takeFirst();
    }
    void OuvrirDocument(const TGUID &AId) override { Documents << AId; }
};

// The window differs from the real one just in the frame it builds. Ouvrir relies on this override
// for its unchecked cast to TFrFicheEssai.
class TFoFicheEssai : public TFoKvFicheVehicule {
public:
    using TFoKvFicheVehicule::TFoKvFicheVehicule;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrFicheEssai>();
    }
};

} // namespace

class FicheVehicule : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp ends that function alone, so it has to be
        // tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(Sql));
    }
    void TearDown() override {
        // The window goes before the base class takes the dossier down. If the test has already
        // deleted it, the QPointer is null and the delete does nothing. Events still posted are
        // then run while the dossier is there.
        delete window.data();
        QCoreApplication::processEvents();
        PgDossierTest::TearDown();
    }

    // An empty AId opens a new vehicle, and AClient is then its preset owner. With an id and no
    // client, the owner has to come from the loaded record.
    TFrFicheEssai *Ouvrir(const TGUID &AId, const TGUID &AClient = TGUID::Empty()) {
        TFicheVehiculeInfoParams p;
        p.SetId(AId);
        p.FCodecli = AClient;
        window =
            TFoBase::Create<TFoFicheEssai>(nullptr, &p, false, InfoParamsClassOf<TFicheVehiculeInfoParams>());
        return static_cast<TFrFicheEssai *>(window->GetFrame());
    }

    // What the user types in a bound text editor.
    static void Taper(TFrKvFicheVehicule *f, const char *AChamp, const QString &ATexte) {
        // The cast gives null for an unknown field or an editor that is not a line edit. The fatal
        // assertion leaves just this helper: the calling test goes on after it.
        auto *e = qobject_cast<QLineEdit *>(f->Editeur(QLatin1String(AChamp)));
        ASSERT_TRUE(e) << AChamp;
        e->setFocus();
        e->selectAll();
        // The old text is erased and the new one typed through key events, so the editor sees a
        // user's edit and not a value set by code.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, ATexte);
    }
    // SauverFiche reports a refusal through flgError and not by a return value. The flag is
    // cleared first so that what is read afterwards belongs to this save, not to an earlier
    // refusal.
    static bool Sauver(TFrKvFicheVehicule *f) {
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }
    // Gives the first column of the first row as text. A query without rows gives "<aucune>",
    // which keeps "no row" apart from an empty value.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // Make, registration and owner of every vehicle of a make, in registration order.
    QString Vehicules(const char *AMarque) {
        return Valeur(
            QStringLiteral("SELECT coalesce(string_agg(matricule || ':' || coalesce(codecli_id::text, '-'), "
                           "',' ORDER BY matricule), '') FROM vehicules WHERE marque = '%1'")
                .arg(QLatin1String(AMarque)));
    }
    // PostgreSQL prints a uuid in lower case without braces. The id is brought to that form so it
    // can be compared with the codecli_id::text that Vehicules reads.
    static QString Client(const char *AId) {
        return GuidToText(G(AId)).remove(QLatin1Char('{')).remove(QLatin1Char('}')).toLower();
    }

    TErreursEnregistrees erreurs;
    QPointer<TFoKvFicheVehicule> window;
};

TEST_F(FicheVehicule, ARequiredFieldLeftEmptyRefusesTheSaveAndKeepsTheRecordInEdit) {
    struct Cas {
        const char *nom;
        const char *marque, *matricule;
        const char *client; // opened with this client
        const char *champ;  // the field the refusal names
    };
    // Each case leaves out one required field and fills the other two, so the single refusal can
    // be put down to that field.
    const Cas cas[] = {
        {"no make", "", "M-1", Client1, "marque"},
        {"no registration", "Opel", "", Client1, "matricule"},
        {"no client", "Opel", "M-1", nullptr, "codecli_id"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrFicheEssai *f = Ouvrir(TGUID::Empty(), c.client ? G(c.client) : TGUID::Empty());
        // A new script for each case, so Asked() holds the prompts of this case alone.
        TScriptedPrompts prompts;
        if (*c.marque)
            Taper(f, "MARQUE", QString::fromLatin1(c.marque));
        if (*c.matricule)
            Taper(f, "MATRICULE", QString::fromLatin1(c.matricule));
        // The model is typed in all the cases and serves as the mark: the count of 'Astra' rows
        // below stays 0 as long as no refused record reached the table.
        Taper(f, "MODEL", QStringLiteral("Astra"));
        EXPECT_FALSE(Sauver(f));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QLatin1String(c.champ), Qt::CaseInsensitive))
            << prompts.Asked()[0].Text.toStdString();
        EXPECT_EQ(f->Vehicules().State(), dsInsert);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM vehicules WHERE model = 'Astra'")),
                  QStringLiteral("0"));
        // Ouvrir overwrites the pointer, so a window left open here would no longer be reached by
        // TearDown.
        delete window.data();
    }
}

TEST_F(FicheVehicule, TheOwnerIsTheClientTheWindowWasOpenedOrLastLoadedWith) {
    // Opened on a new vehicle of client 1.
    TFrFicheEssai *f = Ouvrir(TGUID::Empty(), G(Client1));
    EXPECT_EQ(f->VehClient()->text(), QStringLiteral("GARAGE CLIENT UN"));
    Taper(f, "MARQUE", QStringLiteral("Opel"));
    Taper(f, "MATRICULE", QStringLiteral("N-1"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Vehicules("Opel"), QStringLiteral("N-1:") + Client(Client1));
    EXPECT_FALSE(f->InfoParams()->Id().IsEmpty()) << "the new vehicle's id comes back from the server";
    delete window.data();

    // Loaded on V3 (client 2), then "Ajouter": the next vehicle belongs to client 2.
    f = Ouvrir(G(V3));
    // The window was opened without a client, so this value can come just from the loaded vehicle.
    // It is what gives the next new vehicle its owner.
    EXPECT_EQ(f->InfoParams()->FCodecli, G(Client2));
    window->bKvdd()->click();
    EXPECT_EQ(f->Vehicules().State(), dsInsert);
    EXPECT_EQ(f->VehClient()->text(), QStringLiteral("CLIENT DEUX"));
    Taper(f, "MARQUE", QStringLiteral("Opel"));
    Taper(f, "MATRICULE", QStringLiteral("N-2"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Vehicules("Opel"), QStringLiteral("N-1:%1,N-2:%2").arg(Client(Client1), Client(Client2)));
}

TEST_F(FicheVehicule, AjouterSavesTheVehicleOnScreenAndAnUntouchedNewOneIsDropped) {
    TFrFicheEssai *f = Ouvrir(G(V1));
    Taper(f, "MODEL", QStringLiteral("Clio IV"));
    // No answer is scripted, yet the object stays in place to the end of the test: a question
    // asked by "Ajouter" or by the save would be found in Asked().
    TScriptedPrompts prompts;
    window->bKvdd()->click();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT model FROM vehicules WHERE id = '%1'").arg(GuidToText(G(V1)))),
              QStringLiteral("Clio IV"));
    // Counted after the click, with the edited V1 saved and an untouched new record on screen.
    // Saving that record must succeed, leave the count as it is and take the dataset out of
    // insert.
    const QString avant = Valeur(QStringLiteral("SELECT count(*) FROM vehicules"));
    EXPECT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM vehicules")), avant);
    EXPECT_NE(f->Vehicules().State(), dsInsert);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(FicheVehicule, TheHistoryIsReadWhenItsTabIsShownNewestFirstWithItsSums) {
    struct Cas {
        const char *nom;
        const char *vehicule;
        QStringList documents;
        double kilometres, montant;
    };
    // The documents are listed in the expected row order, F2 before F1. The sums for V1 cover
    // these two rows, so the deleted document must be missing from the footer as well as from the
    // rows.
    const Cas cas[] = {
        {"a new vehicle", nullptr, {}, 0, 0},
        {"V1: the deleted document is left out", V1, {GuidToText(G(F2)), GuidToText(G(F1))}, 3000, 350},
        {"V2 has none", V2, {}, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrFicheEssai *f = Ouvrir(c.vehicule ? G(c.vehicule) : TGUID::Empty(), G(Client1));
        TKv7PgSqlGridView *v = f->View();
        EXPECT_EQ(v->DataController()->RecordCount(), 0) << "nothing read while the tab is hidden";
        // Showing the second tab is what starts the reading: the count just above is 0 and the
        // rows are there right after this call.
        f->grptab()->SetItemIndex(1);
        QStringList ids;
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            ids << GuidToText(v->GetGuidByColName(QStringLiteral("id"), r));
        EXPECT_EQ(ids, c.documents);
        TGridDataController *dc = v->DataController();
        for (const auto &[colonne, attendu] :
             {std::pair{"VEHICKILOMETRE", c.kilometres}, std::pair{"TTC", c.montant}}) {
            // Null when the column has no footer sum, hence the fatal check before it is
            // dereferenced.
            const TGridSummaryItem *s =
                dc->SummaryItem(v->ColByName(QLatin1String(colonne)), TGridSummaryPosition::Footer);
            ASSERT_TRUE(s) << colonne;
            EXPECT_DOUBLE_EQ(dc->FooterSummaryValue(*s).toDouble(), attendu) << colonne;
        }
        delete window.data();
    }
}

TEST_F(FicheVehicule, ADoubleClickOpensTheDocumentOfTheRow) {
    TFrFicheEssai *f = Ouvrir(G(V1));
    f->grptab()->SetItemIndex(1);
    // The newest document, F2, is row 0, so row 1 is F1. The call with -1 stands for a double
    // click outside the rows and must add nothing to the list.
    f->ViewCellDblClick(1);
    f->ViewCellDblClick(-1);
    EXPECT_EQ(f->Documents, QList<TGUID>{G(F1)});
}

TEST_F(FicheVehicule, TheChooserSetsTheOwnerAndTheBoxIsNeverWrittenToTheRecord) {
    TFrFicheEssai *f = Ouvrir(G(V1));
    // Typing a letter opens the chooser on the current client; given up, nothing changes.
    f->VehClient()->setFocus();
    // The letter must open the chooser and not land in the box: the name, the browse state and the
    // unmodified flag are all checked after it.
    QTest::keyClick(f->VehClient(), Qt::Key_X);
    EXPECT_EQ(f->ChoixOuverts, QList<TGUID>{G(Client1)});
    EXPECT_EQ(f->VehClient()->text(), QStringLiteral("GARAGE CLIENT UN"));
    EXPECT_EQ(f->Vehicules().State(), dsBrowse);
    EXPECT_FALSE(f->ModifiedByUser());

    // The button, with a client chosen: the record and the name shown follow.
    f->Choix << G(Client2);
    f->ChoixClient()->click();
    EXPECT_EQ(f->ChoixOuverts.size(), 2);
    EXPECT_EQ(f->Vehicules().FieldByName(QStringLiteral("codecli_id"))->AsGuid(), G(Client2));
    EXPECT_EQ(f->InfoParams()->FCodecli, G(Client2));
    EXPECT_EQ(f->VehClient()->text(), QStringLiteral("CLIENT DEUX"));
    EXPECT_TRUE(f->ModifiedByUser());
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(
        Valeur(
            QStringLiteral("SELECT codecli_id::text FROM vehicules WHERE id = '%1'").arg(GuidToText(G(V1)))),
        Client(Client2));
}

TEST_F(FicheVehicule, TheWheelMovesTheFocusedDocumentAndTheGridTurnsTheShortcutsOff) {
    TFrFicheEssai *f = Ouvrir(G(V1));
    window->show();
    QApplication::setActiveWindow(window);
    f->grptab()->SetItemIndex(1);
    TKv7PgSqlGridView *v = f->View();
    v->SetFocusedRecordIndex(0);
    // The event is built by hand and sent to the viewport, where a scroll area gets its wheel
    // input. 120 is one notch, and a negative value turns towards the following rows.
    auto tourner = [&](int ADelta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v->Table()->viewport(), &e);
    };
    tourner(-120);
    EXPECT_EQ(v->FocusedRecordIndex(), 1);
    tourner(-120);
    EXPECT_EQ(v->FocusedRecordIndex(), 1) << "the last row stays focused";
    tourner(120);
    EXPECT_EQ(v->FocusedRecordIndex(), 0);

    // The focus events are sent straight to the table, so the check does not depend on the
    // offscreen platform granting real focus. Events are processed before each reading, so that
    // work queued by the handler is done.
    QFocusEvent entree(QEvent::FocusIn);
    QCoreApplication::sendEvent(v->Table(), &entree);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->ShortCutsDisabled());
    QFocusEvent sortie(QEvent::FocusOut);
    QCoreApplication::sendEvent(v->Table(), &sortie);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->ShortCutsDisabled());
}

TEST_F(FicheVehicule, SupprimerMarksTheVehicleDeletedOnce) {
    TFrFicheEssai *f = Ouvrir(G(V2));
    {
        // The inner block ends the script that answers No before the one that answers Yes is
        // created. After No the deletion date must still be null.
        TScriptedPrompts prompts({TPromptResult::No});
        window->bdDel()->click();
        EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression IS NULL FROM vehicules WHERE id = '%1'")
                             .arg(GuidToText(G(V2)))),
                  QStringLiteral("True"));
    }
    TScriptedPrompts prompts({TPromptResult::Yes});
    window->bdDel()->click();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression IS NULL FROM vehicules WHERE id = '%1'")
                         .arg(GuidToText(G(V2)))),
              QStringLiteral("False"));
    // The deletion must leave no pending change in the dataset that a later save could write
    // again.
    EXPECT_EQ(f->Vehicules().ChangeCount(), 0);
    // The record still reads a deleted vehicle by its id.
    f->Actualiser(G(V2));
    EXPECT_EQ(f->Vehicules().FieldByName(QStringLiteral("MATRICULE"))->AsString(), QStringLiteral("222-16"));
}

// Kilometres read as the program writes numbers: grouped by thousands with a space, never with
// the comma that reads as decimals.
TEST_F(FicheVehicule, KilometresAreGroupedByThousandsWithASpace) {
    // Written before the record is opened, so the editor gets the value by loading it.
    db->ExecuteDirect(
        QStringLiteral("UPDATE vehicules SET lastkilometre = 148500 WHERE id = '%1'").arg(QLatin1String(V1)));
    TFrFicheEssai *f = Ouvrir(G(V1));
    auto *km = qobject_cast<QAbstractSpinBox *>(f->Editeur(QStringLiteral("LASTKILOMETRE")));
    ASSERT_NE(km, nullptr);
    const QString texte = km->text();
    EXPECT_FALSE(texte.contains(QLatin1Char(','))) << texte.toStdString();
    QString chiffres = texte;
    // The separator may be a narrow no-break space, a no-break space or a plain one. With all
    // three removed "148 500" becomes "148500", and the last check then fails if nothing had been
    // removed.
    chiffres.remove(QChar(0x202F)).remove(QChar(0x00A0)).remove(QLatin1Char(' '));
    EXPECT_EQ(chiffres, QStringLiteral("148500"));
    EXPECT_NE(texte, chiffres) << "the thousands are set apart";
}
