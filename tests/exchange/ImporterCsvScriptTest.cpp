/*
 * Checks the text and binary forms of an import script, then its storage in a .pim file and in the
 * kvimportercsv table. ImporterCsvVersTexte writes an importer as text and LireImporterCsv reads
 * one back, from text or from bytes that begin with TPF0; the written text is compared byte for
 * byte, so spacing and line ends count. A reading that fails must leave the importer as it was. In
 * the database a title names one script, and the fixture empties the table before a test.
 */
#include "exchange/Kv7ImporterCsvScript.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ImporterCsv.h"
#include "platform/Exception.h"
#include "tests/support/PgFixtureSql.h"
#include "tests/support/PgTest.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// A script with one field of every kind of line: a title with a quote, a statement of two lines,
// a title with an accent, a lookup longer than a run, the roles set, a value, the hidden flag.
const char *const ScriptComplet =
    "object Tkv7ImporterCsv\r\n"
    "  ProcSql.Strings = (\r\n"
    "    'select imp_total(:art,'\r\n"
    "    ':qte)')\r\n"
    "  Titre = 'Lignes d'#39'achat'\r\n"
    "  Fields = <\r\n"
    "    item\r\n"
    "      FieldName = 'QUANTITE'\r\n"
    "      Table = 'LISTFACTURE'\r\n"
    "      UpdKInd = [Upd_InsUpd, Upd_Key]\r\n"
    "      Title = 'Quantit'#233\r\n"
    "      IsCategorie = True\r\n"
    "      Sql = \r\n"
    "        'select designation from article where codearticle = :code and ac' +\r\n"
    "        'tif = 1'\r\n"
    "      Value = 12\r\n"
    "      visible = False\r\n"
    "    end\r\n"
    "    item\r\n"
    "      FieldName = 'CODEABARRE'\r\n"
    "      Table = 'ARTICLE'\r\n"
    "      UpdKInd = [Upd_Locate]\r\n"
    "      Reference = 'CODEART'\r\n"
    "      RefTable = 'LISTFACTURE'\r\n"
    "      Value = '&x&'\r\n"
    "    end>\r\n"
    "end\r\n";

// Builds by hand the importer that ScriptComplet describes, so that writing is checked without
// relying on reading.
TEST(ImporterCsvScript, TextForm) {
    Tkv7ImporterCsv imp;
    imp.ProcSql() = QStringList{QStringLiteral("select imp_total(:art,"), QStringLiteral(":qte)")};
    imp.SetTitre(QStringLiteral("Lignes d'achat"));
    // Roles are given as Key then InsUpd and come out as [Upd_InsUpd, Upd_Key]: the written order
    // does not follow the call.
    TCollectionField *q =
        imp.Add(QStringLiteral("LISTFACTURE"), QStringLiteral("QUANTITE"), UpdKinds({Upd_Key, Upd_InsUpd}));
    q->Title = QStringLiteral("Quantité");
    q->IsCategorie = true;
    q->Sql = QStringLiteral("select designation from article where codearticle = :code and actif = 1");
    // At 71 characters the string is cut after 64: the first run ends in "and ac", and the other
    // 7, "tif = 1", follow the plus sign on the next line.
    ASSERT_EQ(q->Sql.size(), 71);
    q->SetValue(12);
    // False gets a line of its own; the second field keeps its default and has no visible line.
    q->visible = false;
    TCollectionField *l =
        imp.Add(QStringLiteral("ARTICLE"), QStringLiteral("CODEABARRE"), UpdKinds({Upd_Locate}));
    l->Reference = QStringLiteral("CODEART");
    l->RefTable = QStringLiteral("LISTFACTURE");
    l->SetValeurBrute(QStringLiteral("&x&"));
    EXPECT_EQ(ImporterCsvVersTexte(imp), QByteArray(ScriptComplet));

    // Without fields, and placed on a frame with a connection.
    QObject cadre;
    // cadre is declared first, so vide is destroyed before its parent and is not deleted by it a
    // second time.
    Tkv7ImporterCsv vide(&cadre);
    // Without a name the class stands alone in the header, and the unset position, title and
    // statement take no line.
    EXPECT_EQ(ImporterCsvVersTexte(vide), QByteArray("object Tkv7ImporterCsv\r\n  Fields = <>\r\nend\r\n"));
    vide.setObjectName(QStringLiteral("ImporterCsv"));
    vide.Left = 24;
    vide.Top = 8;
    TKvPgDataBase connexion;
    vide.SetDatabase(&connexion);
    EXPECT_EQ(ImporterCsvVersTexte(vide), QByteArray("object ImporterCsv: Tkv7ImporterCsv\r\n"
                                                     "  Database = Datafact.IbFacturation\r\n"
                                                     "  Left = 24\r\n"
                                                     "  Top = 8\r\n"
                                                     "  Fields = <>\r\n"
                                                     "end\r\n"));
}

TEST(ImporterCsvScript, TextRoundTripAndWhatReadingReplaces) {
    Tkv7ImporterCsv imp;
    // Old content for the reading to clear: neither vieux nor select 1 may survive in the text
    // compared below.
    imp.Add(QStringLiteral("vieux"), QStringLiteral("champ"), UpdKinds({Upd_Insert}));
    imp.ProcSql() = QStringList{QStringLiteral("select 1")};
    LireImporterCsv(imp, ScriptComplet);
    EXPECT_EQ(ImporterCsvVersTexte(imp), QByteArray(ScriptComplet));
    ASSERT_EQ(imp.Fields().Count(), 2);
    // Refers to a field inside the importer, so it must not be used after the next reading, which
    // replaces the fields.
    const TCollectionField &q = *imp.Fields()[0];
    EXPECT_EQ(q.Title, QStringLiteral("Quantité"));
    EXPECT_EQ(q.UpdKInd(), UpdKinds({Upd_InsUpd, Upd_Key}));
    // The line "Value = 12" makes this field a constant.
    EXPECT_TRUE(q.Constante());
    EXPECT_EQ(imp.Fields()[1]->Value(), QStringLiteral("&x&")); // kept as stored
    EXPECT_EQ(imp.Titre(), QStringLiteral("Lignes d'achat"));

    // A script without statement or title leaves them; its fields replace the others.
    LireImporterCsv(imp, "object Tkv7ImporterCsv\r\n  Fields = <>\r\nend\r\n");
    EXPECT_EQ(imp.Fields().Count(), 0);
    EXPECT_EQ(imp.Titre(), QStringLiteral("Lignes d'achat"));
    EXPECT_EQ(imp.ProcSql().size(), 2);
    // Quotes doubled inside a run are read too.
    LireImporterCsv(imp, "object Tkv7ImporterCsv Titre = 'l''a' + #233 end");
    EXPECT_EQ(imp.Titre(), QStringLiteral("l'aé"));
}

// The importer's name is written as it is and read back the same, a plain word bare and any
// other name (blanks, control characters, letters beyond ASCII) quoted.
TEST(ImporterCsvScript, AnyNameReadsBackTheSame) {
    // In a quoted name some characters leave the quotes as decimal codes: tab is #9, the line end
    // #13#10, the apostrophe #39 and é #233. The digit and underscore of ImpLignes_2 still make a
    // plain word.
    const struct {
        QString nom;
        const char *entete;
    } cas[] = {
        {QStringLiteral("ImpLignes_2"), "object ImpLignes_2: Tkv7ImporterCsv"},
        {QStringLiteral("Import lignes"), "object 'Import lignes': Tkv7ImporterCsv"},
        {QStringLiteral("a\tb\r\n"), "object 'a'#9'b'#13#10: Tkv7ImporterCsv"},
        {QStringLiteral("Réception d'achat"), "object 'R'#233'ception d'#39'achat': Tkv7ImporterCsv"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.entete);
        Tkv7ImporterCsv imp;
        imp.setObjectName(c.nom);
        const QByteArray texte = ImporterCsvVersTexte(imp);
        EXPECT_TRUE(texte.startsWith(QByteArray(c.entete) + "\r\n")) << texte.toStdString();
        Tkv7ImporterCsv lu;
        LireImporterCsv(lu, texte);
        // lu has no owner, so no other component can hold the name and force a suffix on it.
        EXPECT_EQ(lu.objectName(), c.nom);
        EXPECT_EQ(ImporterCsvVersTexte(lu), texte);
    }
}

TEST(ImporterCsvScript, UnreadableScriptsLeaveTheImporter) {
    // The importer starts full, so a reading that cleared it before failing would be noticed.
    Tkv7ImporterCsv imp;
    LireImporterCsv(imp, ScriptComplet);
    const QByteArray avant = ImporterCsvVersTexte(imp);
    // The cases break off at different depths: nothing at all, a wrong first word, an open quote,
    // a foreign class, a field whose roles are empty, unknown or absent, and a binary form that
    // ends after its class name.
    for (const char *texte :
         {"", "objet Tkv7ImporterCsv end", "object Tkv7ImporterCsv Titre = 'a", "object TAutre end",
          "object Tkv7ImporterCsv Fields = < item UpdKInd = [] end> end",
          "object Tkv7ImporterCsv Fields = < item UpdKInd = [Upd_Tout] end> end",
          "object Tkv7ImporterCsv Fields = < item FieldName = 'a' end> end", "TPF0\x0fTkv7ImporterCsv"}) {
        try {
            LireImporterCsv(imp, QByteArray(texte));
            // Reached when the reading did not throw. ADD_FAILURE records it and goes on, so the
            // remaining texts are still tried.
            ADD_FAILURE() << texte;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Script d'importation illisible : ")) ||
                        e.Message() == QStringLiteral("Update Kind vide"))
                << e.Message().toStdString();
        }
        EXPECT_EQ(ImporterCsvVersTexte(imp), avant) << texte;
    }
}

// The binary form's pieces.
QByteArray Court(const char *s) {
    // One length byte, then the characters, so s must stay below 256 of them: "Titre" gives the
    // byte 5 and five letters.
    return char(std::strlen(s)) + QByteArray(s);
}
QByteArray Chaine(const char *s) {
    // The leading byte marks a string value; property and role names go without it.
    return '\x06' + Court(s);
}

TEST(ImporterCsvScript, BinaryFormRead) {
    QByteArray b("TPF0");
    b += Court("Tkv7ImporterCsv") + Court("Import");
    b += Court("Titre") + Chaine("Stock");
    // The list mixes a short string with a wide one: a four-byte count of 2, then the
    // little-endian units e9 00 and 74 00, read as "ét". The length 9 is passed because the
    // literal holds zero bytes, at which a plain conversion would stop. The last zero closes the
    // list.
    b += Court("ProcSql.Strings") + '\x01' + Chaine("select") +
         QByteArray("\x12\x02\x00\x00\x00\xe9\x00t\x00", 9) + '\0';
    b += Court("Fields") + '\x0e';
    // The value bytes 2c 01 are little-endian, 0x012c, hence the 300 expected below. One zero ends
    // the role set, and the last one ends the field.
    b += '\x01' + Court("FieldName") + Chaine("code") + Court("Table") + Chaine("art") + Court("UpdKInd") +
         '\x0b' + Court("Upd_Insert") + Court("Upd_Key") + '\0' + Court("Value") +
         QByteArray("\x03\x2c\x01", 3) + Court("visible") + '\x08' + '\0';
    // Two more bytes stand before the \x01 that opens this field, and the reader must get past
    // them. The \x05 is wrapped in a QByteArray because adding two chars would sum them instead of
    // joining them.
    b += '\x02' + QByteArray(1, '\x05') + '\x01' + Court("FieldName") + Chaine("prix") + Court("UpdKInd") +
         '\x0b' + Court("Upd_Proc") + '\0' + Court("IsCategorie") + '\x09' + '\0';
    b += '\0';                // end of the collection
    b += QByteArray(2, '\0'); // end of the properties, no child
    Tkv7ImporterCsv imp;
    LireImporterCsv(imp, b);
    EXPECT_EQ(imp.objectName(), QStringLiteral("Import"));
    EXPECT_EQ(imp.Titre(), QStringLiteral("Stock"));
    EXPECT_EQ(imp.ProcSql(), (QStringList{QStringLiteral("select"), QStringLiteral("ét")}));
    ASSERT_EQ(imp.Fields().Count(), 2);
    EXPECT_EQ(imp.Fields()[0]->UpdKInd(), UpdKinds({Upd_Insert, Upd_Key}));
    EXPECT_EQ(imp.Fields()[0]->Value(), QVariant(300));
    EXPECT_TRUE(imp.Fields()[0]->Constante());
    EXPECT_FALSE(imp.Fields()[0]->visible);
    EXPECT_EQ(imp.Fields()[1]->FieldName, QStringLiteral("prix"));
    EXPECT_TRUE(imp.Fields()[1]->IsCategorie);
    EXPECT_FALSE(imp.Fields()[1]->Constante());
}

TEST(ImporterCsvScript, NameTakenByAnotherComponentOfTheOwner) {
    QObject cadre;
    QObject autre(&cadre);
    autre.setObjectName(QStringLiteral("ImporterCsv"));
    Tkv7ImporterCsv premier(&cadre), second(&cadre), seul;
    const QByteArray script(
        "object ImporterCsv: Tkv7ImporterCsv\r\n  Left = 3\r\n  Top = 4\r\n  Fields = <>\r\nend\r\n");
    LireImporterCsv(premier, script);
    LireImporterCsv(second, script);
    LireImporterCsv(seul, script);
    // premier finds the name held by autre and takes _1, second finds both held and takes _2, and
    // seul has no owner to share, so it keeps the plain name.
    EXPECT_EQ(premier.objectName(), QStringLiteral("ImporterCsv_1"));
    EXPECT_EQ(second.objectName(), QStringLiteral("ImporterCsv_2"));
    EXPECT_EQ(seul.objectName(), QStringLiteral("ImporterCsv"));
    // autre still holds the plain name, so the search comes to _1 again. If premier counted itself
    // as a rival it would move on past _2 to _3.
    LireImporterCsv(premier, script); // its own name is not taken
    EXPECT_EQ(premier.objectName(), QStringLiteral("ImporterCsv_1"));
    EXPECT_EQ(premier.Left, 3);
    EXPECT_EQ(premier.Top, 4);
}

TEST(ImporterCsvScript, PimFile) {
    QTemporaryDir dir;
    const QString fichier = dir.filePath(QStringLiteral("lignes.pim"));
    Tkv7ImporterCsv imp;
    LireImporterCsv(imp, ScriptComplet);
    SauverImporterCsvFichier(imp, fichier);
    Tkv7ImporterCsv lu;
    ChargerImporterCsvFichier(lu, fichier);
    // Egale covers the fields; the text comparison after it also covers the title and the
    // statement.
    EXPECT_TRUE(lu.Fields().Egale(imp.Fields()));
    EXPECT_EQ(ImporterCsvVersTexte(lu), QByteArray(ScriptComplet));
    EXPECT_THROW(ChargerImporterCsvFichier(lu, dir.filePath(QStringLiteral("absent.pim"))), Exception);
}

class ImporterCsvStockage : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db = Connect();
        // The database login gets a fresh row in utilisateurs, against which the author of a saved
        // script is checked.
        VelmorTest::ExecFixture(
            *db, QStringLiteral("DELETE FROM kvimportercsv; DELETE FROM utilisateurs WHERE username = "
                                "current_user; INSERT INTO utilisateurs (username) VALUES (current_user)"));
        imp.SetDatabase(db.get());
    }
    QString Cell(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        // The marker keeps a missing row from being taken for an empty cell.
        return q->RecordCount() ? q->AsString(0, 0) : QStringLiteral("<aucune>");
    }
    std::unique_ptr<TKvPgDataBase> db;
    Tkv7ImporterCsv imp;
};

TEST_F(ImporterCsvStockage, SavingATitleAgainReplacesItsContent) {
    imp.SetTitre(QStringLiteral("Articles"));
    imp.Add(QStringLiteral("article"), QStringLiteral("codearticle"), UpdKinds({Upd_Insert}));
    SauverImporterCsvBase(imp);
    // Read now, because after the rename below this query would find no row.
    const QString auteur = Cell(QStringLiteral("SELECT id FROM utilisateurs WHERE username = current_user"));
    EXPECT_EQ(Cell(QStringLiteral("SELECT iduser || ' ' || (iduser_id = get_current_user_id()) || ' ' || "
                                  "(datemodif IS NULL) FROM kvimportercsv")),
              QStringLiteral("0 true true"));
    // Another user saves the same title: the content is replaced, the author stays.
    VelmorTest::ExecFixture(
        *db, QStringLiteral("UPDATE utilisateurs SET username = 'autre' WHERE username = current_user"));
    imp.Add(QStringLiteral("article"), QStringLiteral("designation"), UpdKinds({Upd_Insert}));
    SauverImporterCsvBase(imp);
    EXPECT_EQ(
        Cell(QStringLiteral("SELECT count(*) || ' ' || bool_and(datemodif IS NOT NULL) FROM kvimportercsv")),
        QStringLiteral("1 true"));
    EXPECT_EQ(Cell(QStringLiteral("SELECT iduser_id FROM kvimportercsv")), auteur);
    // The stored bytes are the text form itself. Its accents are written as codes, so it is ASCII
    // and the UTF-8 and Latin-1 conversions agree.
    EXPECT_EQ(Cell(QStringLiteral("SELECT convert_from(contenu, 'UTF8') FROM kvimportercsv")),
              QString::fromLatin1(ImporterCsvVersTexte(imp)));

    Tkv7ImporterCsv lu;
    lu.SetDatabase(db.get());
    EXPECT_TRUE(ChargerImporterCsvBase(lu, QStringLiteral("Articles")));
    EXPECT_EQ(lu.Fields().Count(), 2);
    EXPECT_EQ(lu.Titre(), QStringLiteral("Articles"));
    EXPECT_FALSE(ChargerImporterCsvBase(lu, QStringLiteral("Absent")));
}

// Answers the chooser when it shows: the title to pick, or cancel when empty.
void RepondreChoix(const QString &ATitre, QStringList *ATitresVus) {
    // The capture copies the title although the parameter is a reference; that matters because
    // Chooser passes a temporary, gone when the timer fires. ATitresVus stays a pointer, so the
    // caller's list must live on.
    QTimer::singleShot(0, [=] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Choix d'script de paramètres"));
        auto *liste = dlg->findChild<QListWidget *>(QStringLiteral("lstScripts"));
        for (int i = 0; i < liste->count(); ++i)
            ATitresVus->append(liste->item(i)->text());
        // Goes in after the titles as one more entry, so two scripts give three entries.
        ATitresVus->append(liste->currentItem()->text()); // the first is selected
        if (ATitre.isEmpty()) {
            dlg->findChild<QPushButton *>(QStringLiteral("btAnnuler"))->click();
            return;
        }
        // The title must be in the list, since front may not be called on an empty result.
        liste->setCurrentItem(liste->findItems(ATitre, Qt::MatchExactly).front());
        dlg->findChild<QPushButton *>(QStringLiteral("btOk"))->click();
    });
}

TEST_F(ImporterCsvStockage, Chooser) {
    // Nothing stored: no dialog, false.
    bool montre = false;
    QTimer garde;
    // The timer needs an event loop to fire, and an open modal dialog would provide one. garde
    // would then note the dialog and close it, so the test would fail instead of hanging.
    QObject::connect(&garde, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            montre = true;
            w->close();
        }
    });
    garde.start(0);
    EXPECT_FALSE(ChoisirScriptImporterCsv(imp));
    // Left running, garde would close the dialogs that the rest of the test wants answered.
    garde.stop();
    EXPECT_FALSE(montre);

    // Saved as Tiers then Articles but expected as Articles then Tiers, so the list does not
    // follow the order of saving. The field name is the title in lower case, which tells later
    // which script was loaded.
    for (const char *titre : {"Tiers", "Articles"}) {
        Tkv7ImporterCsv s;
        s.SetDatabase(db.get());
        s.SetTitre(QString::fromLatin1(titre));
        s.Add(QStringLiteral("t"), QString::fromLatin1(titre).toLower(), UpdKinds({Upd_Insert}));
        SauverImporterCsvBase(s);
    }
    QStringList vus;
    RepondreChoix(QString(), &vus);
    EXPECT_FALSE(ChoisirScriptImporterCsv(imp));
    EXPECT_EQ(vus,
              (QStringList{QStringLiteral("Articles"), QStringLiteral("Tiers"), QStringLiteral("Articles")}));
    EXPECT_EQ(imp.Fields().Count(), 0);

    // RepondreChoix appends, so the entries of the cancelled run must go first.
    vus.clear();
    RepondreChoix(QStringLiteral("Tiers"), &vus);
    EXPECT_TRUE(ChoisirScriptImporterCsv(imp));
    EXPECT_EQ(imp.Titre(), QStringLiteral("Tiers"));
    ASSERT_EQ(imp.Fields().Count(), 1);
    EXPECT_EQ(imp.Fields()[0]->FieldName, QStringLiteral("tiers"));
}

} // namespace
