// Our stored report format: what is saved reads back the same, in a file or a stream, and any
// other content is refused with the text that tells the user to re-create the model.
#include "platform/report/ReportModel.h"
#include "platform/Exception.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fills a report with what a text format loses most easily: XML special characters, mixed line
// ends, a parameter without expression and objects nested four deep (Page1, Maitre, Groupe,
// Memo1). Both round trip and refusal tests start from it.
void Construire(TRptReport &r) {
    r.Name = QStringLiteral("Ventes par famille");
    r.Description = QStringLiteral("Totaux « HT » & TVA <2026>");
    r.TwoPasses = true;
    // CRLF and LF are mixed on purpose. An XML reader turns a raw CRLF into LF, so the writer has
    // to protect the carriage returns for the script to come back unchanged.
    r.Script = QStringLiteral("procedure Rien;\r\nbegin\n  { rien }\nend;\n");
    r.SetVariable(QStringLiteral("TITRE"), QStringLiteral("Clients [\"A\"] & 'B' <x>\n2e ligne"));
    r.SetVariable(QStringLiteral("DATEDEB"), QStringLiteral("01/01/2026"));
    TRptObject &data = r.AddDataPage(QStringLiteral("Donnees"));
    TRptObject &q = data.Add(QStringLiteral("PgQuery"), QStringLiteral("Requete"));
    q.SetProp(QStringLiteral("SQL"), QStringLiteral("select * from t\nwhere d >= :DATEDEB and c = :CODE"));
    TRptReport::AddParam(q, {QStringLiteral("DATEDEB"), QStringLiteral("<DATEDEB>"), QStringLiteral("Date")});
    // A null expression must survive as a parameter of its own; dropping it would leave one
    // parameter instead of two.
    TRptReport::AddParam(q, {QStringLiteral("CODE"), QString(), QStringLiteral("String")});
    TRptObject &page = r.AddPage(QStringLiteral("Page1"));
    TRptObject &master = page.Add(RptKind::MasterData, QStringLiteral("Maitre"));
    master.SetProp(QStringLiteral("DataSet"), QStringLiteral("Requete"));
    TRptObject &g = master.Add(RptKind::GroupHeader, QStringLiteral("Groupe"));
    g.SetProp(QStringLiteral("Condition"), QStringLiteral("<Requete.\"FAMILLE\">"));
    g.Add(RptKind::Text, QStringLiteral("Memo1"))
        .SetProp(QStringLiteral("Text"), QStringLiteral("[<Requete.\"FAMILLE\">]"));
}

// The saved bytes are the reference: they are loaded, saved again and compared, first in memory
// and then through a file.
TEST(ReportModel, SavesAndReadsBackTheSameBytesInAFileAndAStream) {
    TRptReport r;
    Construire(r);
    const QByteArray bytes = r.SaveToBytes();
    ASSERT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<kvreport version=\"1\""));

    TRptReport back;
    back.LoadFromBytes(bytes);
    EXPECT_EQ(back.SaveToBytes(), bytes);
    // Equal bytes are not enough: a field that saving forgets would be missing on both sides. The
    // fields are therefore compared with the first report as well.
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.Description, r.Description);
    EXPECT_TRUE(back.TwoPasses);
    EXPECT_EQ(back.Script, r.Script) << "line ends kept";
    // Saved as TITRE and asked for as "titre": variable names ignore case.
    EXPECT_EQ(back.Variable(QStringLiteral("titre")), r.Variable(QStringLiteral("TITRE")));
    ASSERT_EQ(back.Queries().size(), 1u);
    const auto params = TRptReport::Params(*back.Queries()[0]);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].Name, QStringLiteral("DATEDEB"));
    EXPECT_EQ(params[0].Expression, QStringLiteral("<DATEDEB>"));
    EXPECT_EQ(params[0].DataType, QStringLiteral("Date"));
    EXPECT_EQ(params[1].Name, QStringLiteral("CODE"));
    TRptObject *memo = back.Find(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr) << "objects at any depth";
    EXPECT_EQ(memo->Parent()->Name(), QStringLiteral("Groupe"));
    // The report has two pages in all. Without an argument only the printed one counts, and the
    // data page has to be asked for by its kind.
    EXPECT_EQ(back.Pages().size(), 1u);
    EXPECT_EQ(back.Pages(RptKind::DataPage).size(), 1u);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.kvr"));
    r.SaveToFile(file);
    // Opened without text mode, so that no line end is translated before the bytes are compared.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes) << "the same bytes in a file and in a stream";
    TRptReport fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.SaveToBytes(), bytes);
}

// Each case begins with a filled report, so the test sees both the refusal and whether the failed
// load has touched the content.
TEST(ReportModel, RefusesAnyOtherContentAndKeepsTheReportLoaded) {
    struct Cas {
        const char *Nom;
        QByteArray Contenu;
    };
    // The rows go from no content at all to XML that is well formed but not ours. The last one has
    // a valid root followed by a second: the reader must look past the end of the first to refuse
    // it.
    const Cas cas[] = {
        {"vide", QByteArray()},
        {"autre racine", "<?xml version=\"1.0\"?><TfrxReport Version=\"6.0\"><TfrxReportPage/></TfrxReport>"},
        {"autre version", "<?xml version=\"1.0\"?><kvreport version=\"2\"/>"},
        {"élément inconnu", "<kvreport version=\"1\"><macro/></kvreport>"},
        {"objet sans genre", "<kvreport version=\"1\"><object name=\"x\"/></kvreport>"},
        {"tronqué", "<kvreport version=\"1\"><object kind=\"Page\" name=\"P\">"},
        {"binaire", QByteArray::fromHex("504b0304140000000800")},
        {"suite après la racine", "<kvreport version=\"1\"/><kvreport version=\"1\"/>"},
    };
    for (const auto &c : cas) {
        TRptReport r;
        Construire(r);
        const QByteArray before = r.SaveToBytes();
        try {
            r.LoadFromBytes(c.Contenu);
            // Reached only when the load returned without an exception.
            ADD_FAILURE() << c.Nom << ": accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(MessageException(e), TRptReport::FormatNonReconnu()) << c.Nom;
        }
        // The truncated case contains a readable Page before it breaks off. The new content may
        // therefore replace the old only once it has been read to the end.
        EXPECT_EQ(r.SaveToBytes(), before) << c.Nom << ": the report loaded before stays";
    }
    // The loop compares with the function's own answer, so the wording is fixed once here.
    EXPECT_EQ(TRptReport::FormatNonReconnu(),
              QStringLiteral(
                  "Format de rapport non reconnu : ce modèle doit être recréé dans le concepteur d'états."));
}

// Nesting is bounded: 64 levels of objects read, 65 (or the 50,000 of a hostile file) are refused
// without touching the stack's end.
TEST(ReportModel, NestedObjectsAreBoundedAtTheirEdge) {
    // The kvreport root is not one of the levels: nested(2) gives the root, two Page openings and
    // two closings.
    const auto nested = [](int depth) {
        return QByteArray("<kvreport version=\"1\">") + QByteArray("<object kind=\"Page\">").repeated(depth) +
               QByteArray("</object>").repeated(depth) + QByteArray("</kvreport>");
    };
    TRptReport r;
    r.LoadFromBytes(nested(64));
    // Saving and reading again shows that the writer handles the deepest report the reader
    // accepts.
    const QByteArray saved = r.SaveToBytes();
    TRptReport again;
    again.LoadFromBytes(saved);
    EXPECT_EQ(again.SaveToBytes(), saved);
    for (const int depth : {65, 50000}) {
        try {
            r.LoadFromBytes(nested(depth));
            ADD_FAILURE() << depth << ": accepted";
        } catch (const Exception &e) {
            // This refusal has its own text, because the format is known and only the depth is too
            // great.
            EXPECT_EQ(MessageException(e),
                      QStringLiteral("Rapport illisible : plus de 64 niveaux d'objets imbriqués."));
        }
        EXPECT_EQ(r.SaveToBytes(), saved) << "the report loaded before stays";
    }
}

} // namespace
