// Stored models: keys, rights, saves that fail halfway, content and file copies, and the state
// of the two copies.
#include "reports/DataScript.h"
#include "reports/DataScriptListes.h"
#include "reports/DataScriptRapport.h"
#include "reports/StockageFichierBlob.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/report/ReportModel.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringEncoder>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TGUID GuidDs(const char *text) {
    return TextToGuid(QString::fromLatin1(text));
}

// These ids are written out again as text in the SQL of SetUp and of several tests; a change here
// must be made there too.
const TGUID AppTest = GuidDs("e4200000-0000-7000-8000-0000000000a1");
const TGUID ClasseVide = GuidDs("e4200000-0000-7000-8000-0000000000c1"); // blank format
const TGUID ClasseFmt = GuidDs("e4200000-0000-7000-8000-0000000000c2");  // its own format
// The format of this class is an empty string, where ClasseVide holds two spaces. Both must count
// as having no format.
const TGUID ClasseDroits = GuidDs("e4200000-0000-7000-8000-0000000000c3");
const TGUID GroupeVendeurs = GuidDs("e4200000-0000-7000-8000-0000000000e1");
const TGUID GroupeAutre = GuidDs("e4200000-0000-7000-8000-0000000000e2");

// A TDateTime counts days, so one second is 1/86400 of a day.
const TDateTime UneSeconde = 1.0 / 86400.0;

TEST(FileStreamCoexist, TableOfCopiesAndDates) {
    const TDateTime blob = DateTime::EncodeDateTime(2024, 3, 5, 10, 0, 0);
    struct Cas {
        bool fichier, contenu;
        // Positive when the file is the later one. The cases with a missing copy use 0, since the
        // dates have no say there.
        double ecartSecondes; // file date minus content date
        TFileStreamCoexist attendu;
    } cas[] = {
        {false, false, 0, FSC_ALLNOT}, {true, false, 0, FSC_FILE},       {false, true, 0, FSC_BLOB},
        {true, true, 0.8, FSC_BOTH},   {true, true, -0.8, FSC_BOTH},     {true, true, 1.0, FSC_BOTH},
        {true, true, -1.0, FSC_BOTH},  {true, true, 1.5, FSC_FILENEWER}, {true, true, -1.5, FSC_BLOBNEWER},
    };
    // A gap of up to one second either way counts as equal, and 1.5 seconds does not. The limit
    // itself is tested: adding one second to a date in days is rounded to the nearest double, so
    // the comparison must not turn that rounding into a newer copy.
    for (const Cas &c : cas) {
        EXPECT_EQ(FileStreamCoexist(c.fichier, c.contenu, blob + c.ecartSecondes * UneSeconde, blob),
                  c.attendu)
            << c.fichier << c.contenu << " " << c.ecartSecondes;
    }
}

TEST(FileStreamCoexist, EpochRoundTripKeepsMilliseconds) {
    const TDateTime d = DateTime::EncodeDateTime(2024, 7, 14, 23, 59, 58, 250);
    // The date has 250 ms, so an epoch cut to whole seconds would miss by a quarter of a second,
    // far beyond the 1 ms allowed here.
    EXPECT_NEAR(EpochToDateTimeLocal(DateTimeLocalToEpoch(d)), d, 0.001 * UneSeconde);
    // fromSecsSinceEpoch gives local time and DateTimeLocalToEpoch takes local time back, so the
    // result is 86,400 in whatever time zone the test runs.
    EXPECT_DOUBLE_EQ(DateTimeLocalToEpoch(DateTime::FromQDateTime(QDateTime::fromSecsSinceEpoch(86400))),
                     86400.0);
}

TEST(DecoderTexte, ByteOrderMarksUtf8AndCodePage) {
    const QString texte = QStringLiteral("Prix réglé : 12 €\r\nÇa marche");
    // An encoder keeps state and writes the byte order mark with its first output only, so each
    // one encodes a single text.
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    struct Cas {
        const char *nom;
        // In the code page case the literal is cut after \xC7 because the next letter, a, is a
        // hexadecimal digit and would be taken into the escape.
        QByteArray octets;
        QString attendu;
    } cas[] = {
        {"vide", QByteArray(), QString()},
        {"utf8", texte.toUtf8(), texte},
        {"utf8 avec marque", QByteArray("\xEF\xBB\xBF") + texte.toUtf8(), texte},
        {"utf16le", le.encode(texte), texte},
        {"utf16be", be.encode(texte), texte},
        {"windows-1252",
         QByteArray("Prix r\xE9gl\xE9 : 12 \x80\r\n\xC7"
                    "a marche"),
         texte},
        // a lone continuation byte is not UTF-8: the whole text is read in the code page
        {"utf8 invalide", QByteArray("caf\xC3\xA9 \xA9"), QStringLiteral("cafÃ© ©")},
    };
    // The mark, when there is one, decides and is not part of the result; otherwise valid UTF-8
    // wins. In the code page case, byte E9 followed by g is not valid UTF-8, so it becomes é and
    // 80 becomes €. In the last case even the good pair C3 A9 is read as two characters, because
    // one text is never read in two encodings.
    for (const Cas &c : cas)
        EXPECT_EQ(DecoderTexte(c.octets), c.attendu) << c.nom;
}

// Gives each test one application, three classes, two groups and the current user as a member of
// Vendeurs, all under fixed ids, with the model tables emptied first. Tests can therefore count
// whole tables and expect exact key numbers. The helpers read through SQL of their own, so a
// result is checked in the database and not just in the object that wrote it.
class DataScript : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before db is dereferenced.
        if (IsSkipped() || HasFatalFailure())
            return;
        // the users and groups written by the dossier's administration, the rest by the test user
        VelmorTest::ExecFixture(
            *db,
            QStringLiteral(
                "DELETE FROM dra_rapport; DELETE FROM rapport; DELETE FROM userliste; DELETE FROM exportdata;"
                "DELETE FROM utilisateurs WHERE username = current_user;"
                "DELETE FROM catclasse WHERE id IN ('e4200000-0000-7000-8000-0000000000c1',"
                " 'e4200000-0000-7000-8000-0000000000c2', 'e4200000-0000-7000-8000-0000000000c3');"
                "DELETE FROM catapplication WHERE id = 'e4200000-0000-7000-8000-0000000000a1';"
                "DELETE FROM usergroups WHERE id IN ('e4200000-0000-7000-8000-0000000000e1',"
                " 'e4200000-0000-7000-8000-0000000000e2');"
                "INSERT INTO catapplication (id, categorie) VALUES ('e4200000-0000-7000-8000-0000000000a1', "
                "'Tests');"
                "INSERT INTO catclasse (id, codeapp_id, categorie, fmtcle) VALUES"
                " ('e4200000-0000-7000-8000-0000000000c1', 'e4200000-0000-7000-8000-0000000000a1', 'Vide', ' "
                " '),"
                " ('e4200000-0000-7000-8000-0000000000c2', 'e4200000-0000-7000-8000-0000000000a1', 'Format', "
                "'ET-###'),"
                " ('e4200000-0000-7000-8000-0000000000c3', 'e4200000-0000-7000-8000-0000000000a1', 'Droits', "
                "'');"
                "INSERT INTO usergroups (id, nom) VALUES ('e4200000-0000-7000-8000-0000000000e1', "
                "'Vendeurs'),"
                " ('e4200000-0000-7000-8000-0000000000e2', 'Autres');"
                "INSERT INTO utilisateurs (username, nom, usergroup_id)"
                " VALUES (current_user, 'Testeur', 'e4200000-0000-7000-8000-0000000000e1');"));
        ASSERT_TRUE(dir.isValid());
    }
    // Runs after skipped and failed tests too, hence the test on db. The base class comes last,
    // because the statements before it still need the database.
    void TearDown() override {
        if (db)
            VelmorTest::ExecFixture(*db,
                                    QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user"));
        // One test adds this trigger. It is dropped here and not at the end of that test, so that
        // a failed ASSERT cannot leave it behind to refuse parameters in later tests. IF EXISTS
        // makes it harmless for the tests that did not create it.
        ExecAdmin(
            "DROP TRIGGER IF EXISTS echec_param ON listparamrap; DROP FUNCTION IF EXISTS refuser_param()");
        PgDossierTest::TearDown();
    }

    // Returns the first column of the first row as text. A query without rows gives a marker
    // instead of an empty string, so a missing row cannot pass for an empty value.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune ligne>") : q->AsString(0);
    }

    // Returns the titles, not the keys, of the items of a class that the current user may see, in
    // the order of the query. It runs the family's own listing SQL, so the filter on rights is the
    // one under test; famille serves only to supply that text.
    static QStringList Cles(const TGUID &AClasse) {
        TDataScriptRap famille;
        auto q = TKvPgSql::CreateRead(famille.Sql().Items, true);
        q->ParamByName(QStringLiteral("class"))->SetAsGuid(AClasse);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next()) {
            TDataScriptRap item;
            // A new object for each row, so a field that CreateItem did not fill could not keep
            // the value of the row before.
            item.CreateItem(*q, AppTest, AClasse);
            r << item.Titre;
        }
        return r;
    }

    // Writes a file in the test's folder, replacing one of the same name, gives it the wanted
    // modification time and returns its full path. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QString Ecrire(const QString &ANom, const QByteArray &AOctets, const QDateTime &ADate) {
        const QString chemin = dir.filePath(ANom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(AOctets);
        // The bytes must be on their way to the file before its time is set: a buffered write at
        // closing would move the time to now.
        f.flush();
        EXPECT_TRUE(f.setFileTime(ADate, QFileDevice::FileModificationTime));
        return chemin;
    }

    QTemporaryDir dir;
};

TEST_F(DataScript, KeysNumberTheClassFromTheDigitsOfItsKeys) {
    db->ExecuteDirect(QStringLiteral("INSERT INTO rapport (codeclass_id, cle, titre) VALUES"
                                     " ('e4200000-0000-7000-8000-0000000000c1', 'RAP0007', 'a'),"
                                     " ('e4200000-0000-7000-8000-0000000000c1', 'X12', 'b'),"
                                     " ('e4200000-0000-7000-8000-0000000000c1', 'SANS', 'c'),"
                                     " ('e4200000-0000-7000-8000-0000000000c2', 'RAP0040', 'd')"));
    struct Cas {
        TGUID classe;
        QString attendu;
    } cas[] = {{ClasseVide, QStringLiteral("RAP0013")},
               {ClasseFmt, QStringLiteral("ET-041")},
               {ClasseDroits, QStringLiteral("RAP0001")}};
    // The digits of a class's keys give its highest number. ClasseVide has 7, 12 and a key without
    // digits, so 12 + 1 = 13 under the default prefix. ClasseFmt has 40, so 41 fills its ### as
    // 041. ClasseDroits has no key and starts at 1.
    for (const Cas &c : cas) {
        TDataScriptRap r;
        r.CreateNouveau(AppTest, c.classe);
        EXPECT_EQ(r.GetLastNumCle(), c.attendu);
    }
    TDataScriptExp e;
    e.CreateNouveau(AppTest, ClasseVide);
    EXPECT_EQ(e.GetLastNumCle(), QStringLiteral("EXP0001")) << "each family numbers its own table";

    // A new item is numbered at its save, even when a key was shown before.
    TDataScriptRap nouveau;
    nouveau.CreateNouveau(AppTest, ClasseVide);
    // The typed key must lose: a key shown on screen may have been taken by the time of the save,
    // so the number is worked out then.
    nouveau.Cle = QStringLiteral("PROVISOIRE");
    nouveau.Titre = QStringLiteral("Nouveau");
    nouveau.SaveDataItemToDataBase();
    EXPECT_EQ(nouveau.Cle, QStringLiteral("RAP0013"));
    EXPECT_FALSE(nouveau.FAutoCle);
    EXPECT_FALSE(nouveau.flgModifie);
    EXPECT_TRUE(nouveau.CleExiste(QStringLiteral("RAP0007")));
    EXPECT_FALSE(nouveau.CleExiste(QStringLiteral("RAP0013"))) << "its own key is not another's";
    // An existing item whose key was emptied is numbered once, then keeps its number.
    nouveau.Cle.clear();
    nouveau.SaveDataItemToDataBase();
    EXPECT_EQ(nouveau.Cle, QStringLiteral("RAP0014"));
    nouveau.SaveDataItemToDataBase();
    EXPECT_EQ(nouveau.Cle, QStringLiteral("RAP0014"));
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT cle FROM rapport WHERE titre = 'Nouveau'")),
              QStringLiteral("RAP0014"));

    // A key another class of the family holds is passed over: keys name one model of the family.
    db->ExecuteDirect(QStringLiteral("INSERT INTO rapport (codeclass_id, cle, titre) VALUES"
                                     " ('e4200000-0000-7000-8000-0000000000c2', 'RAP0015', 'e'),"
                                     " ('e4200000-0000-7000-8000-0000000000c2', 'RAP0016', 'f')"));
    // ClasseVide's highest number is 14, so 15 is tried first. 15 and 16 are held by ClasseFmt and
    // are stepped over, which gives 17. RAP0040 of that other class does not raise the count, or
    // the result would be 41.
    TDataScriptRap suivant;
    suivant.CreateNouveau(AppTest, ClasseVide);
    EXPECT_EQ(suivant.GetLastNumCle(), QStringLiteral("RAP0017"));
    EXPECT_FALSE(suivant.CleExiste(suivant.GetLastNumCle()));
}

TEST_F(DataScript, ARightOfZeroHidesAnItemFromItsClassOnly) {
    // Four cases for a user of Vendeurs: a right of 0 for his group, a right of 8 for his group, a
    // right of 0 for another group, and no right at all.
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO rapport (id, codeclass_id, titre) VALUES"
        " ('e4200000-0000-7000-8000-000000000101', 'e4200000-0000-7000-8000-0000000000c3', 'Caché'),"
        " ('e4200000-0000-7000-8000-000000000102', 'e4200000-0000-7000-8000-0000000000c3', 'Lecture seule'),"
        " ('e4200000-0000-7000-8000-000000000103', 'e4200000-0000-7000-8000-0000000000c3', 'Caché aux "
        "autres'),"
        " ('e4200000-0000-7000-8000-000000000104', 'e4200000-0000-7000-8000-0000000000c3', 'Libre');"
        "INSERT INTO dra_rapport (usergroup_id, codecat_id, attrib) VALUES"
        " ('e4200000-0000-7000-8000-0000000000e1', 'e4200000-0000-7000-8000-000000000101', 0),"
        " ('e4200000-0000-7000-8000-0000000000e1', 'e4200000-0000-7000-8000-000000000102', 8),"
        " ('e4200000-0000-7000-8000-0000000000e2', 'e4200000-0000-7000-8000-000000000103', 0)"));
    // Only the first of the four is missing. A right of 0 hides the item from the group it names;
    // another group's row, or the absence of a row, leaves it visible.
    EXPECT_EQ(Cles(ClasseDroits), (QStringList{QStringLiteral("Caché aux autres"),
                                               QStringLiteral("Lecture seule"), QStringLiteral("Libre")}));
    TDataScriptRap parId;
    parId.CreateFromId(GuidDs("e4200000-0000-7000-8000-000000000101"));
    EXPECT_EQ(parId.Titre, QStringLiteral("Caché")) << "loading by id tests no right";
    // The inserted row names only its class, so the application has to be found through that
    // class.
    EXPECT_EQ(parId.IdAppli, AppTest);
    EXPECT_EQ(parId.IdClass, ClasseDroits);
}

TEST_F(DataScript, AVanishedModelSaysSoWithItsFamily) {
    TDataScriptRap r;
    r.CreateNouveau(AppTest, ClasseVide);
    r.Titre = QStringLiteral("Éphémère");
    // The parameter is there so that the delete has a child row to remove; the count of
    // listparamrap further down checks it.
    r.Param.push_back(TDataParamRap{TGUID(), 3, QStringLiteral("DATEDEB"), QStringLiteral("Du"), QString()});
    r.SaveDataItemToDataBase();
    // Copied before the delete, so the lookups below do not depend on what the object keeps as its
    // id afterwards.
    const TGUID id = r.Id;
    r.DeleteDataItemFromSql();
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM listparamrap")), QStringLiteral("0"));
    struct Cas {
        // The three families are different classes behind one base. CreateFromId is called through
        // the base, and each must put its own family name in the message.
        std::unique_ptr<TDataScript> famille;
        QString attendu;
    };
    // Filled with push_back because an initialiser list copies its elements and a unique_ptr
    // cannot be copied.
    std::vector<Cas> cas;
    cas.push_back(
        {std::make_unique<TDataScriptRap>(), QStringLiteral("Le modèle demandé n'existe plus (Rapports).")});
    cas.push_back(
        {std::make_unique<TDataScriptExp>(), QStringLiteral("Le modèle demandé n'existe plus (Scripts).")});
    cas.push_back({std::make_unique<TDataScriptUserList>(),
                   QStringLiteral("Le modèle demandé n'existe plus (Listes).")});
    for (Cas &c : cas) {
        try {
            c.famille->CreateFromId(id);
            ADD_FAILURE() << "no error for " << c.attendu.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.attendu);
        }
    }
}

TEST_F(DataScript, AFailedFirstSaveLeavesTheItemNewAndTheNextSaveInsertsIt) {
    // a rule the dossier's owner adds for the test
    ExecAdmin(QStringLiteral(
        "CREATE OR REPLACE FUNCTION refuser_param() RETURNS trigger LANGUAGE plpgsql AS"
        " $$BEGIN IF NEW.param = 'ECHEC' THEN RAISE EXCEPTION 'paramètre refusé'; END IF; RETURN NEW; END$$;"
        "CREATE TRIGGER echec_param BEFORE INSERT ON listparamrap FOR EACH ROW EXECUTE FUNCTION "
        "refuser_param()"));
    TDataScriptRap r;
    r.CreateNouveau(AppTest, ClasseVide);
    r.Titre = QStringLiteral("Deux essais");
    r.Param.push_back(TDataParamRap{TGUID(), 2, QStringLiteral("ECHEC"), QString(), QString()});
    // A parameter row refers to its report, so the report is inserted first and the trigger then
    // refuses the parameter. The rollback removes the report row as well, and the object must
    // follow: had it kept the id, the next save would update a row that does not exist.
    EXPECT_THROW(r.SaveDataItemToDataBase(), std::exception);
    EXPECT_TRUE(r.EstNouveau()) << "the id of the rolled-back insert is forgotten";
    EXPECT_TRUE(r.flgModifie);
    // Level 0 means the failed save closed its own transaction. One left open would swallow the
    // second save or make the server refuse it.
    EXPECT_EQ(db->TransactionLevel(), 0);
    // The same object is corrected and saved again, with nothing reset by the test, as a user
    // would do after an error message.
    r.Param.front().Param = QStringLiteral("BON");
    r.SaveDataItemToDataBase();
    EXPECT_FALSE(r.EstNouveau());
    // Read back with a join, so that the parameter must point to the inserted report. One report
    // with one parameter gives the count 1.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT count(*) || ' ' || min(r.titre) || ' ' || min(p.param) FROM rapport r"
                                " JOIN listparamrap p ON p.coderap_id = r.id")),
        QStringLiteral("1 Deux essais BON"));
}

TEST_F(DataScript, ParametersKeepTheirOrderAndTheHistoryTakesTheLatestDefinition) {
    TDataScriptRap a;
    a.CreateNouveau(AppTest, ClasseVide);
    a.Titre = QStringLiteral("A");
    // DateDeb is defined here and again in B under another case, saved later. CODETEMPFACT is here
    // to be left out of the history.
    a.Param = {
        TDataParamRap{TGUID(), 3, QStringLiteral("DateDeb"), QStringLiteral("Ancien"), QStringLiteral("x")},
        TDataParamRap{TGUID(), 1, QStringLiteral("CODETEMPFACT"), QStringLiteral("Doc"), QString()},
        TDataParamRap{TGUID(), 54, QStringLiteral("MAG"), QStringLiteral("Magasin"), QStringLiteral("7")}};
    a.SaveDataItemToDataBase();
    TDataScriptRap b;
    b.CreateNouveau(AppTest, ClasseVide);
    b.Titre = QStringLiteral("B");
    b.Param = {TDataParamRap{TGUID(), 3, QStringLiteral("DATEDEB"), QStringLiteral("Récent"), QString()}};
    b.SaveDataItemToDataBase();

    TDataScriptRap relu;
    relu.CreateFromId(a.Id);
    ASSERT_EQ(relu.Param.size(), 3u);
    EXPECT_EQ(relu.Param[0].Param, QStringLiteral("DateDeb"));
    EXPECT_EQ(relu.Param[2].Valeur, QStringLiteral("7"));
    EXPECT_EQ(relu.Param[2].TypeParam, 54);
    // Parameter names are matched without regard to case; the result is the index in Param.
    EXPECT_EQ(relu.FindParam(QStringLiteral("mag")), 2);

    THistoriqueParams h;
    relu.LireHistoriqueParams(h, true);
    // One line per name in upper case. DATEDEB takes its caption from B, saved last, and not
    // "Ancien" from A. Types runs parallel to Lignes, entry by entry, so both must be filled
    // together.
    EXPECT_EQ(h.Lignes, (QStringList{QStringLiteral("DATEDEB=Récent"), QStringLiteral("MAG=Magasin")}));
    EXPECT_EQ(h.Types, (std::vector<int>{3, 54}));
    // The same h is passed again: the lists are replaced, not added to. With false the lines hold
    // the names without their captions.
    relu.LireHistoriqueParams(h, false);
    EXPECT_EQ(h.Lignes, (QStringList{QStringLiteral("DATEDEB"), QStringLiteral("MAG")}));
    QStringList titres;
    relu.LireTitres(titres);
    EXPECT_EQ(titres, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(DataScript, ContentAndFileCopiesMoveTheState) {
    // Three days back, so that content stamped with the present time instead of the file's date
    // would come out as newer and not as FSC_BOTH.
    const QDateTime date = QDateTime::currentDateTime().addDays(-3);
    const QByteArray octets("<rapport>é</rapport>");
    const QString chemin = Ecrire(QStringLiteral("modele.fr3"), octets, date);
    TDataScriptRap r;
    r.CreateNouveau(AppTest, ClasseVide);
    r.Titre = QStringLiteral("Copies");
    r.Fichier = chemin;
    QBuffer tampon;
    tampon.setData(octets);
    // The content is written to the model's own row, which does not exist before the first save,
    // so there is nowhere to put it.
    EXPECT_THROW(r.SaveFileStreamToBlob(tampon, chemin, 0), Exception) << "an unsaved model takes no content";
    r.SaveDataItemToDataBase();
    // The state is a stored result and not a live one: after a change on disk it is recomputed by
    // this call.
    r.ActualiserEtatFichier();
    EXPECT_EQ(r.CodeExistanceFichier, FSC_FILE);
    // Despite its name, this copies the file into the stored content, as the state and BlobSize
    // below show.
    r.SaveFileToStream();
    EXPECT_EQ(r.CodeExistanceFichier, FSC_BOTH) << "the content takes the file's date";
    EXPECT_EQ(r.BlobSize, octets.size());

    TDataScriptRap relu;
    relu.CreateFromId(r.Id);
    EXPECT_EQ(relu.CodeExistanceFichier, FSC_BOTH);
    EXPECT_TRUE(relu.Enabled);
    QBuffer lu;
    lu.open(QIODevice::ReadWrite);
    relu.ChargerContenu(lu);
    // The buffer is handed back at its start, so the caller can read it at once without a seek.
    EXPECT_EQ(lu.pos(), 0);
    EXPECT_EQ(lu.data(), octets);

    // Written out to a new folder, the file takes the content's date; the content may go.
    const QString copie = dir.filePath(QStringLiteral("sous/dossier/copie.fr3"));
    // Cleared by hand so that the check below shows the flag was set by the copy, whose new file
    // name still has to be saved.
    relu.flgModifie = false;
    // With true, the stored content is removed once the file is written, so the state goes from
    // both copies to the file alone. The missing folders of the path are created on the way.
    relu.SaveBlobToFileName(copie, true);
    EXPECT_EQ(relu.Fichier, copie);
    EXPECT_TRUE(relu.flgModifie);
    EXPECT_EQ(relu.CodeExistanceFichier, FSC_FILE);
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), octets);
    // The dates pass through a database value and a file system, so one second of difference is
    // allowed, the same margin as in FileStreamCoexist.
    EXPECT_LE(std::abs(QFileInfo(copie).lastModified().msecsTo(date)), 1000);

    // Without content, nothing is written and nothing changes.
    relu.flgModifie = false;
    // The content went with the previous copy. The call must then do nothing at all: pointing
    // Fichier at a file that was not written would lose the one good copy.
    relu.SaveBlobToFileName(dir.filePath(QStringLiteral("autre.fr3")), false);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("autre.fr3"))));
    EXPECT_EQ(relu.Fichier, copie);
    EXPECT_FALSE(relu.flgModifie);

    // A file gone and no content: nothing to run.
    QFile::remove(copie);
    relu.ActualiserEtatFichier();
    EXPECT_EQ(relu.CodeExistanceFichier, FSC_ALLNOT);
    // Enabled follows the state: with neither copy there is nothing to run.
    EXPECT_FALSE(relu.Enabled);
    try {
        relu.SaveFileToStream();
        ADD_FAILURE() << "a missing file was stored";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le fichier %1 n'existe pas.").arg(copie));
    }
}

TEST_F(DataScript, TextModelsStoreUtf8AndReadTheNewerCopy) {
    const QString texte = QStringLiteral("SELECT 'réglé' AS etat");
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    struct Cas {
        const char *nom;
        QByteArray octets;
    } cas[] = {{"utf16", le.encode(texte)}, {"windows-1252", QByteArray("SELECT 'r\xE9gl\xE9' AS etat")}};
    // Both inputs are the same text in other encodings. Whatever the encoding received, the
    // database must hold the same text, which the SQL check reads without going through the model.
    for (const Cas &c : cas) {
        TDataScriptUserList l;
        l.CreateNouveau(AppTest, ClasseVide);
        l.Titre = QString::fromLatin1(c.nom);
        l.SaveDataItemToDataBase();
        QBuffer b;
        // The data is set before the buffer is opened, because QBuffer ignores setData once it is
        // open.
        b.setData(c.octets);
        b.open(QIODevice::ReadOnly);
        // An empty file name and a date of 0: the content has no file behind it, so the state is
        // the stored copy alone.
        l.SaveFileStreamToBlob(b, QString(), 0);
        EXPECT_EQ(l.CodeExistanceFichier, FSC_BLOB);
        EXPECT_EQ(Scalaire(QStringLiteral("SELECT contenu FROM userliste WHERE titre = '%1'").arg(l.Titre)),
                  texte)
            << c.nom;
        EXPECT_EQ(l.LireTexte(), texte) << c.nom;
    }

    // The text written to the file and stored together; a newer file is read first.
    TDataScriptExp e;
    e.CreateNouveau(AppTest, ClasseVide);
    e.Titre = QStringLiteral("Script");
    e.Fichier = dir.filePath(QStringLiteral("script.scp"));
    e.Separateur = QLatin1Char('\t');
    e.SaveDataItemToDataBase();
    // One call writes the file and the stored copy, and their dates must fall within the
    // one-second margin for the state to be FSC_BOTH.
    e.EcrireTexte(QStringLiteral("PARAMSQL=CAT=1"));
    EXPECT_EQ(e.CodeExistanceFichier, FSC_BOTH);
    // Ten seconds ahead is well beyond that margin, so the file counts as newer however fast the
    // test runs.
    Ecrire(QStringLiteral("script.scp"), "PARAMSQL=MAG=2", QDateTime::currentDateTime().addSecs(10));
    // e still remembers both copies as equal. LireTexte has to look at the file again, and it
    // updates the state as it reads.
    EXPECT_EQ(e.LireTexte(), QStringLiteral("PARAMSQL=MAG=2"));
    EXPECT_EQ(e.CodeExistanceFichier, FSC_FILENEWER);
    TDataScriptExp relu;
    relu.CreateFromId(e.Id);
    EXPECT_EQ(relu.Separateur, QLatin1Char('\t'));
    // Emptied directly in the table, since this is about reading a row that holds no separator.
    db->ExecuteDirect(QStringLiteral("UPDATE exportdata SET separateur = ''"));
    relu.CreateFromId(e.Id);
    EXPECT_EQ(relu.Separateur, QLatin1Char(';')) << "an empty separator reads as ;";
    QFile::remove(e.Fichier);
    // relu was loaded while the file was still there, so the fallback depends on a fresh look at
    // the disk. The stored text is still CAT=1: reading the newer file did not store it.
    EXPECT_EQ(relu.LireTexte(), QStringLiteral("PARAMSQL=CAT=1")) << "without the file, the stored copy";

    TDataScriptExp nonEnregistre;
    nonEnregistre.CreateNouveau(AppTest, ClasseVide);
    nonEnregistre.Fichier = dir.filePath(QStringLiteral("neuf.scp"));
    // The file comes first and the content second; the second step needs a saved model and throws,
    // and the file is not taken back.
    EXPECT_THROW(nonEnregistre.EcrireTexte(QStringLiteral("x")), Exception);
    EXPECT_TRUE(QFileInfo::exists(nonEnregistre.Fichier)) << "the file is written before the refusal";
}

TEST_F(DataScript, EnteredValuesAreStoredByName) {
    TDataScriptExp e;
    e.CreateNouveau(AppTest, ClasseVide);
    e.Titre = QStringLiteral("Valeurs");
    e.Param = {TDataParamRap{TGUID(), 3, QStringLiteral("DATEDEB"), QString(), QString()},
               TDataParamRap{TGUID(), 54, QStringLiteral("MAG"), QString(), QString()}};
    e.SaveDataItemToDataBase();
    // Two parallel lists, names and values. A name is matched without regard to case, one that the
    // model lacks is skipped without an error, and a parameter that is not named keeps its value.
    e.EnregistrerValeurs({QStringLiteral("mag"), QStringLiteral("INCONNU")},
                         {QStringLiteral("12"), QStringLiteral("x")});
    EXPECT_EQ(e.Param[1].Valeur, QStringLiteral("12"));
    TDataScriptExp relu;
    // Nothing was saved in between, so the value can only have been written by EnregistrerValeurs
    // itself.
    relu.CreateFromId(e.Id);
    EXPECT_EQ(relu.Param[1].Valeur, QStringLiteral("12"));
    EXPECT_EQ(relu.Param[0].Valeur, QString());
}

TEST_F(DataScript, ScriptParametersComeFromParamsqlLinesAndQueries) {
    TDataScriptExp e;
    e.CreateNouveau(AppTest, ClasseVide);
    e.Titre = QStringLiteral("Analyse");
    // MAG was defined before: it keeps its caption, type and value.
    e.Param = {TDataParamRap{TGUID(), 2, QStringLiteral("MAG"), QStringLiteral("Mon magasin"),
                             QStringLiteral("M1")}};
    // The script mixes what the parser must tell apart: a PARAMSQL line indented and in lower
    // case, a line that is neither parameter nor query, both marks for a parameter (@@CAT and
    // :DATEDEB), a query over three lines up to its semicolon, and a query on a table that does
    // not exist.
    const QString script = QStringLiteral(
        "  paramsql=datedeb=01/01/2024\r\n"
        "TABLE=ARTICLE\r\n"
        "SELECT * FROM ARTICLE WHERE CODECAT_ID::text = @@CAT AND datesuppression >= :DATEDEB;\r\n"
        "select a.id\r\n"
        "  from article a\r\n"
        " where a.codearticle = :mag;\r\n"
        "SELECT * FROM table_absente WHERE x = :PERDU;\r\n"
        "PARAMSQL=Mag=3\r\n");
    const QString chemin =
        Ecrire(QStringLiteral("analyse.scp"), script.toUtf8(), QDateTime::currentDateTime());
    // The refused query does not stop the work: the list is rebuilt from the rest and the error is
    // reported at the end, so the checks after the catch still hold.
    try {
        e.RetreiveParamDataFromFile(chemin, false);
        ADD_FAILURE() << "the refused query was not reported";
    } catch (const Exception &err) {
        EXPECT_TRUE(err.Message().contains(QLatin1String("table_absente"))) << err.Message().toStdString();
        EXPECT_FALSE(err.Message().endsWith(QLatin1Char('\n')));
    }
    QStringList noms;
    for (const TDataParamRap &p : e.Param)
        noms << p.Param;
    // The order is that of first appearance: datedeb, then @@CAT, then :mag. MAG was first in the
    // model before, so the list is rebuilt and not added to. Later mentions in another case add
    // nothing, and PERDU from the refused query is left out.
    EXPECT_EQ(noms, (QStringList{QStringLiteral("DATEDEB"), QStringLiteral("CAT"), QStringLiteral("MAG")}));
    EXPECT_EQ(e.Param[0].TypeParam, 3);
    EXPECT_EQ(e.Param[0].Titre, QStringLiteral("Période du :"));
    // The definition already in the model wins over what the script says: the last line gives
    // Mag=3, yet caption and value stay.
    EXPECT_EQ(e.Param[2].Titre, QStringLiteral("Mon magasin"));
    EXPECT_EQ(e.Param[2].Valeur, QStringLiteral("M1"));
    EXPECT_TRUE(e.flgModifie);
}

TEST_F(DataScript, ListColumnsAreRebuiltFromTheQueryAndSavedWithTheList) {
    TDataScriptUserList l;
    l.CreateNouveau(AppTest, ClasseVide);
    l.Titre = QStringLiteral("Articles");
    l.KeyFieldName = QStringLiteral("id");
    // The first column carries choices made by a user, a caption, hidden and a format, which must
    // survive the rebuild. The second names a field the query does not return and must go.
    l.InfoGridCol = {
        TInfoUserGridCol{QStringLiteral("Désignation"), QStringLiteral("DESIGNATION"), false,
                         QStringLiteral("@")},
        TInfoUserGridCol{QStringLiteral("Disparue"), QStringLiteral("ancienne"), true, QString()}};
    const QString chemin =
        Ecrire(QStringLiteral("liste.sql"),
               "SELECT a.id, a.designation, 1::int4 AS n, 2.5::numeric AS prix, 3.5::float8 AS poids\n"
               "FROM article a WHERE a.codearticle = :CODEART;;",
               QDateTime::currentDateTime());
    // The query ends with two semicolons, which must neither reach the server as an extra
    // statement nor become part of the parameter's name.
    l.RetreiveParamDataFromFile(chemin, false);
    ASSERT_EQ(l.Param.size(), 1u);
    EXPECT_EQ(l.Param[0].Param, QStringLiteral("CODEART"));
    EXPECT_EQ(l.Param[0].TypeParam, 24);
    struct Col {
        const char *titre, *champ;
        bool visible;
        const char *format;
    } attendu[] = {{"id", "id", true, ""},
                   {"Désignation", "DESIGNATION", false, "@"},
                   {"n", "n", true, "#,0"},
                   {"prix", "prix", true, "#,0.00"},
                   {"poids", "poids", true, "#,0.00"}};
    // Columns come in the order of the query. designation finds its earlier definition in spite of
    // the case and keeps it whole. New columns are visible, with their field name as caption and a
    // format by type: none for the id, no decimals for the integer, two for numeric and float8.
    // ASSERT, because the loop indexes the list.
    ASSERT_EQ(l.InfoGridCol.size(), std::size(attendu));
    for (size_t i = 0; i < std::size(attendu); ++i) {
        EXPECT_EQ(l.InfoGridCol[i].Titre, QString::fromUtf8(attendu[i].titre)) << i;
        EXPECT_EQ(l.InfoGridCol[i].FieldName, QString::fromUtf8(attendu[i].champ)) << i;
        EXPECT_EQ(l.InfoGridCol[i].Visible, attendu[i].visible) << i;
        EXPECT_EQ(l.InfoGridCol[i].Format, QString::fromUtf8(attendu[i].format)) << i;
    }
    const TGUID action = GuidDs("5d3c4fce-ec98-408a-acb8-579770c611cc");
    // The second action has a null id. string_agg would list both with a comma between them, so
    // the single value below shows that it was left out.
    l.InfotypeAction = {TInfoUsertypeAction{QStringLiteral("id"), action},
                        TInfoUsertypeAction{QStringLiteral("n"), TGUID()}};
    l.SaveDataItemToDataBase();
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT string_agg(typex, ',') FROM userlistaction")),
              QStringLiteral("{5D3C4FCE-EC98-408A-ACB8-579770C611CC}"))
        << "an action without window is not stored";
    l.SaveDataItemToDataBase(); // saved twice: the children are replaced, not added
    TDataScriptUserList relu;
    relu.CreateFromId(l.Id);
    EXPECT_EQ(relu.KeyFieldName, QStringLiteral("id"));
    ASSERT_EQ(relu.InfoGridCol.size(), std::size(attendu));
    EXPECT_EQ(relu.InfoGridCol[1].Titre, QStringLiteral("Désignation"));
    EXPECT_FALSE(relu.InfoGridCol[1].Visible);
    // Field names are found without regard to case, and the position is the one from the query, so
    // the order of the columns was stored as well.
    EXPECT_EQ(relu.IndexofGridCol(QStringLiteral("PRIX")), 3);
    ASSERT_EQ(relu.InfotypeAction.size(), 1u);
    EXPECT_EQ(relu.InfotypeAction[0].TypeAction, action);

    // A query the server refuses changes nothing.
    const QString mauvais =
        Ecrire(QStringLiteral("mauvais.sql"), "SELECT * FROM table_absente", QDateTime::currentDateTime());
    // A list has a single query, so its refusal ends the call before columns or parameters are
    // touched, unlike a script, which goes on to its next query.
    EXPECT_THROW(relu.RetreiveParamDataFromFile(mauvais, false), std::exception);
    EXPECT_EQ(relu.InfoGridCol.size(), std::size(attendu));
    EXPECT_EQ(relu.Param.size(), 1u);

    relu.DeleteDataItemFromSql();
    // The three child tables are added up in one query, so a row left in one of them is enough to
    // fail the check.
    EXPECT_EQ(Scalaire(QStringLiteral(
                  "SELECT (SELECT count(*) FROM userlistcolumn) + (SELECT count(*) FROM userlistaction)"
                  " + (SELECT count(*) FROM userlistparam)")),
              QStringLiteral("0"));
}

TEST_F(DataScript, TreeNodesAndCopiesOfItems) {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT id, CATEGORIE FROM CATAPPLICATION WHERE id = :id ORDER BY id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AppTest);
    q->Execute();
    TDataScriptUserList app;
    app.CreateApplication(*q);
    EXPECT_EQ(app.Niveau, DSN_APPLICATION);
    EXPECT_EQ(app.IdAppli, AppTest);
    EXPECT_EQ(app.Titre, QStringLiteral("Tests"));
    EXPECT_FALSE(app.EstNouveau());
    auto c = TKvPgSql::CreateRead(
        QStringLiteral("SELECT id, CATEGORIE, FMTCLE FROM CATCLASSE WHERE codeapp_id = :app "
                       "ORDER BY id"),
        true);
    c->ParamByName(QStringLiteral("app"))->SetAsGuid(AppTest);
    c->Execute();
    TDataScriptUserList classe;
    // One row is read from the query, the current one. It is sorted by id, so the first class is
    // ClasseVide, the lowest of the three.
    classe.CreateClasse(*c, AppTest);
    EXPECT_EQ(classe.Niveau, DSN_CLASSE);
    EXPECT_EQ(classe.IdClass, ClasseVide);
    // The two spaces are kept as stored: treating them as no format is left to the numbering of
    // keys.
    EXPECT_EQ(classe.FmtCle, QStringLiteral("  "));
    classe.SaveDataItemToDataBase(); // only items are saved
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM userliste")), QStringLiteral("0"));
    const TGUID autreApp = GuidDs("01a052fd-9b9d-7000-8000-000000000001");
    classe.IdAppli = autreApp;
    classe.flgModifie = true;
    // A class has its own way of being written, since SaveDataItemToDataBase passes over it. Here
    // it moves the class to another application, then clears the flag set by hand above.
    classe.UpdateClasse();
    EXPECT_FALSE(classe.flgModifie);
    EXPECT_EQ(Scalaire(QStringLiteral(
                  "SELECT codeapp_id FROM catclasse WHERE id = 'e4200000-0000-7000-8000-0000000000c1'")),
              GUIDToString(autreApp));

    TDataScriptExp e;
    e.CreateNouveau(AppTest, ClasseVide);
    e.Sortie = QStringLiteral("sortie.csv");
    e.Separateur = QLatin1Char('|');
    e.Param.push_back(TDataParamRap{TGUID(), 1, QStringLiteral("N"), QString(), QStringLiteral("0")});
    TDataScriptExp copie;
    // Between two scripts the fields of the family are copied too, and the automatic key stays on,
    // so the copy will get a number of its own when saved.
    copie.Assign(e);
    EXPECT_EQ(copie.Sortie, QStringLiteral("sortie.csv"));
    EXPECT_EQ(copie.Separateur, QLatin1Char('|'));
    EXPECT_TRUE(copie.FAutoCle);
    ASSERT_EQ(copie.Param.size(), 1u);
    TDataScriptUserList l;
    l.Assign(e); // another family: only the common fields
    EXPECT_EQ(l.Param.size(), 1u);
    EXPECT_TRUE(l.KeyFieldName.isEmpty());
}

// A report whose queries use ANoms: the first query on the data page, the others one level
// deeper, under a group of components.
std::unique_ptr<TRptReport> RapportAvecRequetes(const std::vector<QStringList> &ANoms) {
    auto rp = std::make_unique<TRptReport>();
    TRptReport &r = *rp;
    r.Name = QStringLiteral("Ventes du mois");
    r.Description = QStringLiteral("  Les ventes  \n");
    TRptObject &donnees = r.AddDataPage(QStringLiteral("Donnees"));
    // The group is added to the data page before the first query, so a walk down the page meets
    // the group's queries ahead of Q0. The report test relies on this order.
    TRptObject &groupe = donnees.Add(QStringLiteral("Groupe"), QStringLiteral("Groupe1"));
    for (size_t i = 0; i < ANoms.size(); ++i) {
        // Index 0 goes on the page itself and the others into the group, so a search limited to
        // the page's direct children would miss them.
        TRptObject &q = RptAjouterRequetePg(i == 0 ? donnees : groupe, QStringLiteral("Q%1").arg(i),
                                            QStringLiteral("SELECT 1"));
        for (const QString &n : ANoms[i])
            TRptReport::AddParam(q, {n, QStringLiteral("<%1>").arg(n), QStringLiteral("String")});
    }
    r.AddPage(QStringLiteral("Page1"));
    return rp;
}

TEST_F(DataScript, ReportParametersAreRebuiltFromTheQueriesAtAnyDepth) {
    // Another model gives the history: a caption for MAGX and one for CODETEMPFACT.
    TDataScriptRap autre;
    autre.CreateNouveau(AppTest, ClasseVide);
    autre.Titre = QStringLiteral("Autre");
    autre.Param = {
        TDataParamRap{TGUID(), 54, QStringLiteral("MAGX"), QStringLiteral("Magasin choisi"), QString()},
        TDataParamRap{TGUID(), 1, QStringLiteral("CODETEMPFACT"), QStringLiteral("Doc"), QString()}};
    autre.SaveDataItemToDataBase();

    TDataScriptRap m;
    m.CreateNouveau(AppTest, ClasseVide);
    m.Titre = QStringLiteral("Ancien titre");
    m.Param = {
        TDataParamRap{TGUID(), 1, QStringLiteral("DATEDEB"), QStringLiteral("Gardé"),
                      QStringLiteral("01/02/2026")},
        TDataParamRap{TGUID(), 1, QStringLiteral("PERIME"), QStringLiteral("Plus utilisé"), QString()}};
    m.SaveDataItemToDataBase();
    const QString chemin = dir.filePath(QStringLiteral("ventes.fr3"));
    // Depth first, Q1 in the group gives datedeb and CODETEMPFACT, then Q0 gives DateDeb, already
    // known, and MagX. The result is DATEDEB, CODETEMPFACT, MAGX, in upper case.
    RapportAvecRequetes({{QStringLiteral("DateDeb"), QStringLiteral("MagX")},
                         {QStringLiteral("datedeb"), QStringLiteral("CODETEMPFACT")}})
        ->SaveToFile(chemin);
    m.flgModifie = false;
    // With true, title and description are also taken from the report, the description without the
    // blanks around it.
    m.RetreiveParamDataFromFile(chemin, true);

    ASSERT_EQ(m.Param.size(), 3u) << "DATEDEB of both queries is one parameter; PERIME is gone";
    EXPECT_EQ(m.Param[0].Param, QStringLiteral("DATEDEB"));
    EXPECT_EQ(m.Param[0].Titre, QStringLiteral("Gardé")) << "a parameter already defined is kept as it was";
    EXPECT_EQ(m.Param[0].Valeur, QStringLiteral("01/02/2026"));
    // Components in the order of the page, depth first: the group's query comes first.
    EXPECT_EQ(m.Param[1].Param, QStringLiteral("CODETEMPFACT"));
    EXPECT_NE(m.Param[1].Titre, QStringLiteral("Doc")) << "the document's id takes nothing from the history";
    EXPECT_EQ(m.Param[2].Param, QStringLiteral("MAGX"));
    EXPECT_EQ(m.Param[2].Titre, QStringLiteral("Magasin choisi")) << "the history's caption";
    EXPECT_EQ(m.Param[2].TypeParam, 54);
    EXPECT_EQ(m.Titre, QStringLiteral("Ventes du mois"));
    EXPECT_EQ(m.Description, QStringLiteral("Les ventes"));
    EXPECT_TRUE(m.flgModifie);
    TDataScriptRap relu;
    relu.CreateFromId(m.Id);
    // The database still holds the two parameters saved first, DATEDEB and PERIME, while the
    // object already has three.
    EXPECT_EQ(relu.Param.size(), 2u) << "nothing is written before the model is saved";

    // Without a file to read and without content, nothing changes.
    TDataScriptRap vide;
    vide.CreateNouveau(AppTest, ClasseVide);
    // Given three parameters beforehand, so that a rebuild from nothing, which would empty the
    // list, cannot pass for no change.
    vide.Param = m.Param;
    vide.RetreiveParamDataFromFile(dir.filePath(QStringLiteral("absent.fr3")), true);
    EXPECT_EQ(vide.Param.size(), 3u);
    EXPECT_EQ(vide.Titre, QString());
}

TEST_F(DataScript, AReportModelLoadsTheNewerCopyAndSavesIntoBoth) {
    TDataScriptRap m;
    m.CreateNouveau(AppTest, ClasseVide);
    m.Titre = QStringLiteral("Copies");
    m.Fichier = dir.filePath(QStringLiteral("copies.fr3"));
    m.SaveDataItemToDataBase();
    TRptReport r;
    // Having nothing to load is an answer, false, and not an error; an exception is kept for
    // content that cannot be read.
    EXPECT_FALSE(m.LoadFastReport(r)) << "neither file nor content";
    EXPECT_EQ(m.LireDescription(), QString());

    // Saved into both: same date. The folder exists.
    r.Name = QStringLiteral("Contenu");
    r.Description = QStringLiteral(" Le contenu ");
    m.EnregistrerModele(r);
    EXPECT_EQ(m.CodeExistanceFichier, FSC_BOTH);
    EXPECT_EQ(m.Description, QStringLiteral("Le contenu"));

    TRptReport fichier;
    // The two copies carry different names, so the report that is loaded tells which copy it came
    // from.
    fichier.Name = QStringLiteral("Fichier");
    struct Cas {
        const char *nom;
        int ecart; // seconds from the content's date to the file's
        const char *charge;
    };
    for (const Cas &c : {Cas{"file 10 s newer", 10, "Fichier"}, Cas{"file 10 s older", -10, "Contenu"}}) {
        // The file is dated from the content's own date and not from the clock; ten seconds either
        // way is outside the one-second margin, so one copy is clearly newer.
        const QDateTime date = DateTime::ToQDateTime(m.BlobDate).addSecs(c.ecart);
        Ecrire(QStringLiteral("copies.fr3"), fichier.SaveToBytes(), date);
        TRptReport lu;
        // The file changes on disk without m being told, so the choice between the copies has to
        // be made again at each load.
        ASSERT_TRUE(m.LoadFastReport(lu)) << c.nom;
        EXPECT_EQ(lu.Name, QString::fromLatin1(c.charge)) << c.nom;
        // The report carries the model's file name even when the stored content was the copy
        // loaded.
        EXPECT_EQ(lu.FileName, m.Fichier) << c.nom;
    }

    // A file in a folder that does not exist: only the content, the file name kept.
    const QString ailleurs = dir.filePath(QStringLiteral("absent/copies.fr3"));
    m.Fichier = ailleurs;
    r.Name = QStringLiteral("Seul contenu");
    // The folder is not created here, unlike in SaveBlobToFileName. The file is skipped without an
    // error, the content is stored, and the state becomes the stored copy alone.
    m.EnregistrerModele(r);
    EXPECT_EQ(m.Fichier, ailleurs);
    EXPECT_EQ(m.CodeExistanceFichier, FSC_BLOB);
    EXPECT_FALSE(QFileInfo::exists(ailleurs));
    TRptReport lu;
    ASSERT_TRUE(m.LoadFastReport(lu));
    EXPECT_EQ(lu.Name, QStringLiteral("Seul contenu"));

    // An unsaved model refuses the content after writing the file.
    TDataScriptRap nouveau;
    nouveau.CreateNouveau(AppTest, ClasseVide);
    nouveau.Fichier = dir.filePath(QStringLiteral("nouveau.fr3"));
    try {
        // The same order as for text models: the file is written first, then the content is
        // refused because the model has no row yet. The file stays, so the user's work is not
        // lost.
        nouveau.EnregistrerModele(r);
        ADD_FAILURE() << "an unsaved model took a content";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le modèle doit être enregistré avant d'y copier un contenu."));
    }
    EXPECT_TRUE(QFileInfo::exists(nouveau.Fichier));

    // Content of another format: the refusal after the model's title.
    db->ExecuteDirect(
        QStringLiteral("UPDATE rapport SET contenu = convert_to('<?xml version=\"1.0\"?><TfrxReport/>', "
                       "'UTF8') WHERE id = '%1'")
            .arg(GUIDToString(m.Id)));
    TDataScriptRap etranger;
    etranger.CreateFromId(m.Id);
    try {
        etranger.LoadFastReport(lu);
        ADD_FAILURE() << "a foreign content was loaded";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Copies : ") + TRptReport::FormatNonReconnu());
    }
}

TEST_F(DataScript, ReportValuesAreStoredAndHandedToTheReport) {
    TDataScriptRap m;
    m.CreateNouveau(AppTest, ClasseVide);
    m.Titre = QStringLiteral("Valeurs");
    m.Param = {TDataParamRap{TGUID(), 3, QStringLiteral("DATEDEB"), QString(), QStringLiteral("01/01/2026")},
               TDataParamRap{TGUID(), 54, QStringLiteral("MAG"), QString(), QString()}};
    m.SaveDataItemToDataBase();
    // As with scripts, mag finds MAG and the unknown name is dropped; the last check makes sure it
    // does not come back as a variable of the report.
    m.EnregistrerValeurs({QStringLiteral("mag"), QStringLiteral("INCONNU")},
                         {QStringLiteral("12"), QStringLiteral("x")});
    TDataScriptRap relu;
    relu.CreateFromId(m.Id);
    TRptReport r;
    // Each parameter becomes a variable of the report under its own name. They are applied from
    // the reloaded model, so the 12 has passed through the database, and DATEDEB, which was not
    // entered, keeps its stored value.
    relu.AppliquerValeursParDefaut(r);
    EXPECT_EQ(r.Variable(QStringLiteral("DATEDEB")), QStringLiteral("01/01/2026"));
    EXPECT_EQ(r.Variable(QStringLiteral("MAG")), QStringLiteral("12"));
    EXPECT_FALSE(r.HasVariable(QStringLiteral("INCONNU")));
}

} // namespace
