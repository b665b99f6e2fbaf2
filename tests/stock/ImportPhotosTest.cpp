// The picture import: which files are taken, the walk of a folder tree, the mapping sheet and its
// readers, the size a picture is written at, the run over a real dossier (codes, replace, revived
// rows, shared codes, broken pictures) and the window (controls, summary, error file, stopping).
#include "stock/ImportPhotos.h"
#include "stock/FeuilleCalcul.h"
#include "stock/ImporterPhotos.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// Creates the missing parent folders first, so a test can name a nested path directly. Opening
// with WriteOnly truncates, so a second call on the same path replaces the whole content. A failed
// ASSERT leaves only this helper: the calling test goes on, marked as failed.
void Ecrire(const QString &AChemin, const QByteArray &AOctets) {
    QDir().mkpath(QFileInfo(AChemin).path());
    QFile f(AChemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << AChemin.toStdString();
    f.write(AOctets);
}

// QImage::save picks the format from the path's extension, so ABC12.JPG holds a real JPEG and
// DUO.png a real PNG. The picture is one flat colour; its width and height are what the size
// checks rely on.
void Image(const QString &AChemin, int W, int H, Qt::GlobalColor ACouleur = Qt::darkCyan) {
    QDir().mkpath(QFileInfo(AChemin).path());
    QImage i(W, H, QImage::Format_RGB32);
    i.fill(ACouleur);
    ASSERT_TRUE(i.save(AChemin)) << AChemin.toStdString();
}

// Builds a sheet in memory, one list per row with row 0 first, so the mapping can be tested
// without going through a file reader.
TFeuilleCalcul Feuille(std::initializer_list<QStringList> ALignes) {
    TFeuilleCalcul f;
    for (const QStringList &l : ALignes)
        f.Lignes.append(l);
    return f;
}

// An .xls workbook as small as freexl reads: a compound file holding one "Workbook" stream of
// BIFF8 records (globals, one sheet of text cells). The stream is padded to 4096 bytes so that it
// lives in ordinary sectors, with no mini stream.
QByteArray ClasseurXls(const QList<QStringList> &ALignes) {
    // Both integer writers put the low byte first; u32 is two u16 with the low half first. The
    // BIFF records and the compound file around them share this order, so the same two helpers
    // serve for both.
    auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray &b, quint32 v) {
        u16(b, quint16(v & 0xFFFF));
        u16(b, quint16(v >> 16));
    };
    // A record is its type, the length of its data and the data. The length excludes the 4 header
    // bytes, which is why the size sums further down add 4 per record, and it has to fit in 16
    // bits.
    auto record = [&](QByteArray &b, quint16 type, const QByteArray &data) {
        u16(b, type);
        u16(b, quint16(data.size()));
        b.append(data);
    };
    // The opening record of either part of the stream; dt is what tells them apart, 0x0005 for the
    // globals and 0x0010 for the sheet. Its data is 16 bytes, so the whole record takes 20.
    auto bof = [&](quint16 dt) {
        QByteArray d;
        for (quint16 v : {quint16(0x0600), dt, quint16(0x0DBB), quint16(0x07CC)})
            u16(d, v);
        u32(d, 0);
        u32(d, 0x0600);
        return d;
    };
    QByteArray feuille;
    record(feuille, 0x0809, bof(0x0010));
    QByteArray dim;
    // The widest row gives the width declared for the sheet, since rows may differ in length. The
    // declared ends are counts, one past the last index: three rows of at most two cells give 0,
    // 3, 0, 2.
    int colonnes = 0;
    for (const QStringList &l : ALignes)
        colonnes = std::max(colonnes, int(l.size()));
    u32(dim, 0);
    u32(dim, quint32(ALignes.size()));
    u16(dim, 0);
    u16(dim, quint16(colonnes));
    u16(dim, 0);
    record(feuille, 0x0200, dim);
    for (int r = 0; r < ALignes.size(); ++r)
        for (int c = 0; c < ALignes[r].size(); ++c) {
            QByteArray d;
            u16(d, quint16(r));
            u16(d, quint16(c));
            u16(d, 0);
            // The length is in UTF-16 units, not bytes: "brique" writes 6 here and 12 bytes of
            // characters follow the flag byte.
            u16(d, quint16(ALignes[r][c].size()));
            d.append(char(1)); // UTF-16 characters
            for (QChar ch : ALignes[r][c])
                u16(d, ch.unicode());
            record(feuille, 0x0204, d);
        }
    record(feuille, 0x000A, {});

    QByteArray globales;
    record(globales, 0x0809, bof(0x0005));
    const QByteArray nom("Feuil1");
    // The sheet's offset goes inside a record that lies before the sheet, so the sizes of that
    // record and of the closing one must be known in advance. Here 4 + 4 + 2 + 1 + 1 + 6 = 18. A
    // change to the fields of bs must be carried into this sum.
    const int tailleBoundsheet = 4 + 4 + 2 + 1 + 1 + int(nom.size());
    const int tailleEof = 4;
    QByteArray bs;
    // Position of the sheet's opening record from the start of the stream: 20 bytes already
    // written + 18 + 4 = 42. It holds only because feuille is appended directly after globales.
    u32(bs, quint32(globales.size() + tailleBoundsheet + tailleEof));
    u16(bs, 0);
    bs.append(char(nom.size())).append(char(0)).append(nom);
    record(globales, 0x0085, bs);
    record(globales, 0x000A, {});
    QByteArray flux = globales + feuille;
    const int tailleFlux = int(flux.size());
    flux.append(QByteArray(std::max(0, 4096 - tailleFlux), '\0'));
    // Rounds up to whole 512-byte sectors: 4096 bytes make 8 sectors and need no further padding,
    // while 4097 would make 9 and be filled up to 4608. The sector positions in the file depend on
    // this alignment.
    const int secteursFlux = int((flux.size() + 511) / 512);
    flux.append(QByteArray(secteursFlux * 512 - flux.size(), '\0'));

    // Header; sector 0 holds the FAT, sector 1 the directory, then the stream.
    QByteArray f = QByteArray::fromHex("D0CF11E0A1B11AE1");
    f.append(QByteArray(16, '\0'));
    // The 9 is the sector size as a power of two, 2^9 = 512, the unit used for the padding, the
    // allocation table and the directory below.
    for (quint16 v : {quint16(0x003E), quint16(0x0003), quint16(0xFFFE), quint16(9), quint16(6)})
        u16(f, v);
    f.append(QByteArray(6, '\0'));
    u32(f, 0);          // directory sectors (version 3)
    u32(f, 1);          // FAT sectors
    u32(f, 1);          // first directory sector
    u32(f, 0);          // transaction
    u32(f, 4096);       // mini stream cutoff
    u32(f, 0xFFFFFFFE); // no mini FAT
    u32(f, 0);
    u32(f, 0xFFFFFFFE); // no DIFAT sector
    u32(f, 0);
    u32(f, 0); // DIFAT[0]: the FAT is sector 0
    // 80 bytes are written by now, so this fills the 108 remaining table slots with the "unused"
    // value and ends the header exactly at 512 bytes, where sector 0 begins.
    while (f.size() < 512)
        u32(f, 0xFFFFFFFF);
    // One entry per sector, each giving the next sector of its chain. Entry 0 marks the table's
    // own sector and entry 1 ends the one-sector directory.
    QByteArray fat;
    u32(fat, 0xFFFFFFFD);
    u32(fat, 0xFFFFFFFE);
    // Chains the stream from sector 2: with 8 sectors, entries 2 to 8 hold 3 to 9 and entry 9 ends
    // the chain. A single table sector has 128 entries, two of them taken, so the stream may span
    // at most 126 sectors (64,512 bytes).
    for (int i = 0; i < secteursFlux; ++i)
        u32(fat, i + 1 < secteursFlux ? quint32(3 + i) : 0xFFFFFFFE);
    while (fat.size() < 512)
        u32(fat, 0xFFFFFFFF);
    // Builds one directory entry of exactly 128 bytes: 64 for the name, 16 up to the child index,
    // 36 zeros, then start, size and a closing zero. The name must leave room for its two-byte
    // terminator within the 64 bytes, so it can have 31 characters at most.
    auto entree = [&](const QString &ANom, quint8 type, quint32 enfant, quint32 debut, quint32 taille) {
        QByteArray e;
        for (QChar ch : ANom)
            u16(e, ch.unicode());
        u16(e, 0);
        e.append(QByteArray(64 - e.size(), '\0'));
        // The name's length is in bytes and counts the terminator: "Workbook" gives (8 + 1) * 2 =
        // 18. An unused entry has 0.
        u16(e, quint16(ANom.isEmpty() ? 0 : (ANom.size() + 1) * 2));
        e.append(char(type)).append(char(1));
        u32(e, 0xFFFFFFFF);
        u32(e, 0xFFFFFFFF);
        u32(e, enfant);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        u32(e, debut);
        u32(e, taille);
        u32(e, 0);
        return e;
    };
    // The root's child is entry 1, the stream, which starts at sector 2. Two empty entries
    // complete the four that fill a 512-byte sector; without them the stream would not begin on
    // its sector boundary.
    QByteArray dir = entree(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                     entree(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(flux.size())) +
                     entree(QString(), 0, 0xFFFFFFFF, 0, 0) + entree(QString(), 0, 0xFFFFFFFF, 0, 0);
    return f + fat + dir + flux;
}

// ---------------------------------------------------------------------------------------------
// Files, sizes, mapping: no database

TEST(ImportPhotosFichiers, ExtensionsTakenIgnoringCase) {
    for (const char *oui : {"ABC12.JPG", "a.jpg", "a.Png", "x.bmp", "x.tif", "x.gif", "x.emf", "x.ico",
                            "x.wmf", "nom.avec.points.PNG"})
        EXPECT_TRUE(EstFichierImage(QLatin1String(oui))) << oui;
    // Only what follows the last dot counts, so "a.jpg.txt" is refused, and a bare "jpg" has no
    // extension at all. The longer spellings "jpeg" and "tiff" are not in the accepted set.
    for (const char *non : {"a.jpeg", "a.tiff", "a", "a.jpg.txt", "a.pdf", "jpg"})
        EXPECT_FALSE(EstFichierImage(QLatin1String(non))) << non;
    // The article's code is the file name without its folder and its last extension; earlier dots
    // belong to the code, and its case is kept.
    EXPECT_EQ(CleArticle(QStringLiteral("/x/y/ABC.12.JPG")), QStringLiteral("ABC.12"));
}

TEST(ImportPhotosFichiers, WalkSkipsHiddenEntriesAndDoesNotFollowFolderLinks) {
    QTemporaryDir dir;
    const QString r = dir.path();
    for (const char *f : {"A.JPG", "b.png", "c.jpeg", "d.tiff", ".hidden.png", ".cache/x.png", "sous/e.gif",
                          "sous/profond/f.bmp", "notes.txt"})
        Ecrire(r + QLatin1Char('/') + QLatin1String(f), "x");
    // A link back to the root: followed, the walk would never end.
    ASSERT_TRUE(QFile::link(r, r + QStringLiteral("/sous/boucle")));
    QStringList vus;
    // The folder is given with spaces around it on purpose: the walk has to trim them before it
    // opens the folder.
    EXPECT_TRUE(ParcourirDossierImages(QStringLiteral("  ") + r + QStringLiteral(" "), [&](const QString &p) {
        vus.append(QDir(r).relativeFilePath(p));
        return true;
    }));
    EXPECT_EQ(vus, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.png"),
                                QStringLiteral("sous/e.gif"), QStringLiteral("sous/profond/f.bmp")}));
    EXPECT_EQ(CompterFichiersImages(r), 4);
    // The callback's result decides whether the walk goes on: n becomes 1 and it returns true,
    // then 2 and it returns false. Two of the four pictures are seen and the walk itself returns
    // false.
    int n = 0;
    EXPECT_FALSE(ParcourirDossierImages(r, [&](const QString &) { return ++n < 2; })) << "stops when asked";
    EXPECT_EQ(n, 2);
}

TEST(ImportPhotosFichiers, TargetSize) {
    // The second value is a limit on the pixel count, not on a side. Above it both sides are
    // multiplied by sqrt(limit / pixels): for 1000 x 800 that is sqrt(40960 / 800000) = 0.2263,
    // hence 226 x 181. At or below it the size is kept, as for 4000 x 10, long but only 40,000
    // pixels. The two cases scaled by one half show that a half is rounded to the even neighbour.
    struct Cas {
        QSize taille;
        qint64 pixels;
        QSize attendue;
    };
    for (const Cas &c : {Cas{{1000, 800}, 40 * 1024, {226, 181}}, Cas{{200, 150}, 40 * 1024, {200, 150}},
                         Cas{{256, 160}, 40 * 1024, {256, 160}}, // exactly at the limit: kept
                         Cas{{5, 4}, 5, {2, 2}},                 // 2.5 → 2
                         Cas{{7, 4}, 7, {4, 2}},                 // 3.5 → 4
                         Cas{{4000, 10}, 40 * 1024, {4000, 10}}})
        EXPECT_EQ(TailleImageCible(c.taille, c.pixels), c.attendue)
            << c.taille.width() << "x" << c.taille.height();
}

TEST(ImportPhotosFichiers, MappingLayoutFromFirstRow) {
    // What the first row decides: ideb is the index of the first data row, 1 after a header and 0
    // without one; icode and inom are the columns of the code and of the picture's name.
    struct Cas {
        QStringList premiere;
        int ideb, icode, inom;
    };
    // A recognised heading makes the first row a header and settles which column holds the codes,
    // whichever side it is on. In the last case nothing is recognised: row 0 is already data, with
    // the code in column 0 and the name in column 1.
    for (const Cas &c : {Cas{{QStringLiteral("Code article"), QStringLiteral("Nom")}, 1, 0, 1},
                         Cas{{QStringLiteral("Nom"), QStringLiteral("Article")}, 1, 1, 0},
                         Cas{{QStringLiteral("image"), QStringLiteral("code")}, 1, 1, 0},
                         Cas{{QStringLiteral("particule"), QStringLiteral("x")}, 1, 0, 1}, // "ART" inside
                         Cas{{QStringLiteral("P001"), QStringLiteral("photo1")}, 0, 0, 1}}) {
        const TFeuilleCalcul f = Feuille({c.premiere, {QStringLiteral("A1"), QStringLiteral("b")}});
        const TCorrespondanceImages m = TCorrespondanceImages::Depuis(&f);
        EXPECT_EQ(m.FIdeb, c.ideb) << c.premiere.join(u',').toStdString();
        EXPECT_EQ(m.FIcodeart, c.icode) << c.premiere.join(u',').toStdString();
        EXPECT_EQ(m.FInom, c.inom) << c.premiere.join(u',').toStdString();
    }
    const TFeuilleCalcul une = Feuille({{QStringLiteral("Code"), QStringLiteral("Nom")}});
    EXPECT_FALSE(TCorrespondanceImages::Depuis(&une).Active()) << "a single row is no mapping";
    EXPECT_FALSE(TCorrespondanceImages::Depuis(nullptr).Active());
}

TEST(ImportPhotosFichiers, MappingCodesOfEveryRowOfAName) {
    // One picture name may stand on several rows. All their codes come back in sheet order, with
    // names compared regardless of case, so one file can serve several articles.
    const TFeuilleCalcul f = Feuille({{QStringLiteral("Code"), QStringLiteral("Nom")},
                                      {QStringLiteral("P1"), QStringLiteral("Brique")},
                                      {QStringLiteral("P2"), QStringLiteral("autre")},
                                      {QStringLiteral("P3"), QStringLiteral("BRIQUE")}});
    const TCorrespondanceImages m = TCorrespondanceImages::Depuis(&f);
    EXPECT_EQ(m.Codes(f, QStringLiteral("brique")),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P3")}));
    EXPECT_TRUE(m.Codes(f, QStringLiteral("Nom")).isEmpty()) << "the header row is no data";
}

// ---------------------------------------------------------------------------------------------
// Sheet readers

TEST(FeuilleCalcul, CsvSeparatorsQuotesAndByteOrderMark) {
    QTemporaryDir dir;
    struct Cas {
        QByteArray contenu;
        QList<QStringList> lignes;
    };
    // The separator is found from the content: semicolon, comma or tab. Quotes protect separators
    // and line breaks, a doubled quote gives one, and a final line break adds no empty row. The
    // last case is not valid UTF-8, so its byte E9 has to be read as a single-byte "é". The byte
    // order mark is a separate literal because the C of "Code" would otherwise be taken as one
    // more hexadecimal digit of the escape.
    for (const Cas &c : {Cas{"\xEF\xBB\xBF"
                             "Code;Nom\r\nP1;\"a;b\"\r\nP2;\"dit \"\"x\"\"\"\r\n",
                             {{"Code", "Nom"}, {"P1", "a;b"}, {"P2", "dit \"x\""}}},
                         Cas{"Code,Nom\nP1,Brique\n", {{"Code", "Nom"}, {"P1", "Brique"}}},
                         Cas{"Code\tNom\nP1\t\"deux\nlignes\"", {{"Code", "Nom"}, {"P1", "deux\nlignes"}}},
                         Cas{"D\xe9signation;Nom\n", {{QString::fromUtf8("Désignation"), "Nom"}}}}) {
        const QString f = dir.filePath(QStringLiteral("m.csv"));
        Ecrire(f, c.contenu);
        EXPECT_EQ(LireFeuilleCalcul(f).Lignes, c.lignes) << c.contenu.toStdString();
    }
}

TEST(FeuilleCalcul, XlsxActiveSheetWithSharedAndInlineTexts) {
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("m.xlsx"));
    // The sheet to read is deliberately the second one, made active below, so a reader that simply
    // took the first would return "ne pas lire".
    lxw_workbook *wb = workbook_new(f.toUtf8().constData());
    lxw_worksheet *autre = workbook_add_worksheet(wb, "Autre");
    worksheet_write_string(autre, 0, 0, "ne pas lire", nullptr);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Images");
    worksheet_write_string(ws, 0, 0, "Code article", nullptr);
    worksheet_write_string(ws, 0, 1, "Nom", nullptr);
    worksheet_write_string(ws, 1, 0, "P001", nullptr);
    worksheet_write_string(ws, 1, 1, "Brique rouge", nullptr);
    worksheet_write_number(ws, 2, 0, 12345, nullptr);
    worksheet_write_number(ws, 2, 1, 1.5, nullptr);
    worksheet_write_string(ws, 4, 2, "loin", nullptr); // a gap of one row and one column
    worksheet_activate(ws);
    // Closing is what writes the file; it also frees the workbook with its sheets, so wb, ws and
    // autre must not be used after this line.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const TFeuilleCalcul s = LireFeuilleCalcul(f);
    // Rows are counted up to the last one written, index 4, so the untouched row 3 counts and
    // reads as empty. Numbers come back as plain text: no decimals for 12345, a dot as decimal
    // mark for 1.5.
    EXPECT_EQ(s.RowCount(), 5);
    EXPECT_EQ(s.Texte(0, 0), QStringLiteral("Code article"));
    EXPECT_EQ(s.Texte(1, 1), QStringLiteral("Brique rouge"));
    EXPECT_EQ(s.Texte(2, 0), QStringLiteral("12345"));
    EXPECT_EQ(s.Texte(2, 1), QStringLiteral("1.5"));
    EXPECT_EQ(s.Texte(3, 0), QString());
    EXPECT_EQ(s.Texte(4, 2), QStringLiteral("loin"));
}

// A hand-made sheet part may name any cell: up to XFD1048576 is read, past it is refused with the
// file's name before anything is allocated for it.
TEST(FeuilleCalcul, XlsxCellsAreBoundedAtTheLastCellOfASheet) {
    const auto sheet = [](const QString &rows) {
        return (QStringLiteral("<worksheet><sheetData>") + rows + QStringLiteral("</sheetData></worksheet>"))
            .toUtf8();
    };
    // The row element carries no number of its own, so the cell's reference alone decides both its
    // row and its column.
    const auto cell = [&](const QString &ref) {
        return sheet(QStringLiteral("<row><c r=\"%1\" t=\"str\"><v>x</v></c></row>").arg(ref));
    };
    const QString f = QStringLiteral("m.xlsx");
    // Letters count in base 26 with A as 1: XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column,
    // index 16383. Row numbers lose one in the same way, so b1048576 is row 1048575, column 1, and
    // a lower-case letter is accepted.
    const TFeuilleCalcul xfd = LireFeuilleXlsxXml(cell(QStringLiteral("XFD1")), {}, f);
    EXPECT_EQ(xfd.Texte(0, 16383), QStringLiteral("x"));
    EXPECT_EQ(LireFeuilleXlsxXml(cell(QStringLiteral("b1048576")), {}, f).Texte(1048575, 1),
              QStringLiteral("x"));
    struct Cas {
        QByteArray part;
        const char *raison;
    };
    // XFE is one column too far and A1048577 one row too far. The last case has no cell reference:
    // the row's own number is checked too, with a message of its own.
    for (const Cas &c :
         {Cas{cell(QStringLiteral("XFE1")),
              "la cellule « XFE1 » dépasse la dernière cellule d'une feuille (XFD1048576)"},
          Cas{cell(QStringLiteral("ZZZZZZ1")),
              "la cellule « ZZZZZZ1 » dépasse la dernière cellule d'une feuille (XFD1048576)"},
          Cas{cell(QStringLiteral("A1048577")),
              "la cellule « A1048577 » dépasse la dernière cellule d'une feuille (XFD1048576)"},
          Cas{sheet(QStringLiteral("<row r=\"2000000000\"><c><v>1</v></c></row>")),
              "la ligne 2000000000 dépasse la dernière ligne d'une feuille (1048576)"}}) {
        // The reader must throw. ADD_FAILURE records a missing exception without leaving the loop,
        // so the remaining cases still run.
        try {
            LireFeuilleXlsxXml(c.part, {}, f);
            ADD_FAILURE() << "no error for " << c.part.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Impossible de lire le fichier \"m.xlsx\" : ") +
                                       QString::fromUtf8(c.raison));
        }
    }
    // Letters other than A to Z make no column: the reference is ignored and the cell takes the
    // next place.
    EXPECT_EQ(LireFeuilleXlsxXml(
                  sheet(QStringLiteral("<row r=\"1\"><c r=\"É1\" t=\"str\"><v>y</v></c></row>")), {}, f)
                  .Texte(0, 0),
              QStringLiteral("y"));
}

TEST(FeuilleCalcul, XlsFirstSheetTexts) {
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("m.XLS"));
    // The third row has one cell but is expected back with two: rows are completed with empty
    // texts to the sheet's width. The upper-case extension of the file must also lead to the .xls
    // reader.
    Ecrire(f, ClasseurXls({{QStringLiteral("Nom"), QStringLiteral("Article")},
                           {QStringLiteral("brique"), QStringLiteral("P001")},
                           {QStringLiteral("Désignation é")}}));
    const TFeuilleCalcul s = LireFeuilleCalcul(f);
    EXPECT_EQ(s.Lignes, (QList<QStringList>{{QStringLiteral("Nom"), QStringLiteral("Article")},
                                            {QStringLiteral("brique"), QStringLiteral("P001")},
                                            {QStringLiteral("Désignation é"), QString()}}));
}

TEST(FeuilleCalcul, UnreadableFilesRaiseNamingTheFile) {
    QTemporaryDir dir;
    const QString faux = dir.filePath(QStringLiteral("faux.xlsx"));
    Ecrire(faux, "pas un zip");
    const QString fauxXls = dir.filePath(QStringLiteral("faux.xls"));
    Ecrire(fauxXls, "pas un classeur");
    const QString autre = dir.filePath(QStringLiteral("m.ods"));
    Ecrire(autre, "x");
    // Four ways to fail: a known extension over content of another kind (twice), the extension
    // .ods, and a file that does not exist. They share the start of the message, with the full
    // path in it.
    for (const QString &f : {faux, fauxXls, autre, dir.filePath(QStringLiteral("absent.csv"))}) {
        try {
            LireFeuilleCalcul(f);
            ADD_FAILURE() << "no error for " << f.toStdString();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible de lire le fichier \"") + f))
                << e.Message().toStdString();
        }
    }
}

TEST(ImportPhotosFichiers, ErrorFileInUtf8WithByteOrderMark) {
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("OUT.TXT"));
    // The older content is longer than the new one, so anything left over from it would show at
    // the end of the bytes compared below.
    Ecrire(f, "ancien contenu plus long que le nouveau");
    EcrireFichierErreurs(f, {QStringLiteral("Article introuvable : é -> x"), QStringLiteral("Erreur : y")});
    QFile in(f);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("\xEF\xBB\xBF"
                                       "Article introuvable : \xC3\xA9 -> x\r\nErreur : y\r\n"));
}

// ---------------------------------------------------------------------------------------------
// A run over a real dossier

class ImportPhotosTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that method. Without this
        // test the lines below would go on to a dossier that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dossier.isValid());
        // The tests count files, rows and errors exactly, so they start with no article and no
        // picture. CASCADE also empties the tables that refer to these two.
        ExecAdmin(QStringLiteral("TRUNCATE article, media_article CASCADE"));
        // The error file OUT.TXT is written in the configuration folder; pointing it at a
        // temporary folder keeps each test's file apart.
        InfoUserDossier()->SetConfigpath(config.path());
    }
    void TearDown() override {
        // The window goes first, while the session and the database it may use still exist. This
        // also runs after a skipped SetUp, when the pointer is null and the delete does nothing.
        delete window.data();
        QCoreApplication::processEvents();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }

    void Exec(const QString &sql) { TKvPgSql::CreateWrite(sql, true)->Execute(); }
    QString Val(const QString &sql) {
        auto q = TKvPgSql::CreateRead(sql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<none>") : q->AsString(0);
    }
    // A live code is unique within a kind of article: articles sharing a code are of two kinds.
    TGUID Article(const QString &code, bool supprime = false, int typex = 1) {
        const TGUID id = TGUID::New();
        // The three texts are substituted in one call, so a marker inside a code would not be
        // replaced again; the number then takes the one marker left, %4.
        Exec(QStringLiteral(
                 "INSERT INTO article (id, codearticle, designation, datesuppression, typex) VALUES ('%1', "
                 "'%2', 'Article %2', %3, %4)")
                 .arg(GuidToText(id), code, supprime ? QStringLiteral("now()") : QStringLiteral("NULL"))
                 .arg(typex));
        return id;
    }
    // The bytes need not be a picture: a plain word such as "ancienne" serves as a marker that
    // shows later whether the row was rewritten.
    void Photo(const TGUID &article, const QByteArray &octets, bool supprimee = false) {
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("INSERT INTO media_article (article_id, image, file_name, "
                                                 "datesuppression) VALUES (:a, :i, 'ancienne.jpg', %1)")
                                      .arg(supprimee ? QStringLiteral("now()") : QStringLiteral("NULL")),
                                  true);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(article);
        q->ParamByName(QStringLiteral("i"))->SetAsBytes(octets);
        q->Execute();
    }
    // Reads the live picture only; an empty result means that there is none. The bytes travel as
    // base64 text, which PostgreSQL breaks into lines, and fromBase64 skips those line breaks.
    QByteArray Octets(const TGUID &article) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT encode(image, 'base64') FROM media_article WHERE article_id = :a AND "
                           "datesuppression IS NULL"),
            true);
        q->ParamByName(QStringLiteral("a"))->SetAsGuid(article);
        q->Execute();
        return q->Eof() ? QByteArray() : QByteArray::fromBase64(q->AsString(0).toLatin1());
    }
    QSize TailleEcrite(const TGUID &article) { return QImage::fromData(Octets(article)).size(); }
    QString P(const char *relatif) { return dossier.filePath(QLatin1String(relatif)); }

    // Sets the folder and the replace choice and leaves the other options at their defaults. The
    // sheet is passed as a pointer, so the caller keeps it alive as long as the run.
    TImportPhotos Run(bool remplacer = true, const TFeuilleCalcul *feuille = nullptr) {
        TImportPhotos::TOptions o;
        o.Dossier = dossier.path();
        o.Remplacer = remplacer;
        return TImportPhotos(db.get(), o, feuille);
    }

    QTemporaryDir dossier;
    QTemporaryDir config;
    // Becomes null by itself when the window is destroyed, so TearDown cannot delete it twice and
    // a test can ask whether it still exists.
    QPointer<TFoBase> window;
};

TEST_F(ImportPhotosTest, FileNameIsTheExactCodeAndUnknownCodesAreReported) {
    const TGUID abc = Article(QStringLiteral("ABC12"));
    Article(QStringLiteral("SUPPR"), true);
    // Three files, one match: the code is compared with its case, so abc12 is not ABC12, and an
    // article marked as deleted counts as not found.
    Image(P("ABC12.JPG"), 1000, 800);
    Image(P("sous/abc12.png"), 20, 20);
    Image(P("SUPPR.png"), 20, 20);
    TImportPhotos run(db.get(), {dossier.path(), true, 40}, nullptr);
    run.Executer({}, {});
    EXPECT_EQ(run.nbImage, 1);
    EXPECT_EQ(run.nbFichier, 3);
    EXPECT_EQ(TailleEcrite(abc), QSize(226, 181));
    // The order is that of the walk: the folder "sous" comes before SUPPR.png, so folders and
    // files are taken together by name, regardless of case.
    EXPECT_EQ(run.FOutErreur,
              (QStringList{QStringLiteral("Article introuvable : abc12 -> ") + P("sous/abc12.png"),
                           QStringLiteral("Article introuvable : SUPPR -> ") + P("SUPPR.png")}));
    // Size and hash must describe the JPEG stored in the row, not the file it came from; only
    // file_name keeps the source's name and extension.
    const QByteArray jpeg = Octets(abc);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "written as JPEG";
    EXPECT_EQ(
        Val(QStringLiteral("SELECT mime_type || '|' || size_bytes || '|' || content_hash || '|' || file_name "
                           "FROM media_article")),
        QStringLiteral("image/jpeg|%1|%2|ABC12.JPG")
            .arg(jpeg.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Sha256).toHex())));
}

TEST_F(ImportPhotosTest, ReplaceOffKeepsLivePicturesAndRevivesDeletedOnes) {
    const TGUID garde = Article(QStringLiteral("GARDE"));
    const TGUID revit = Article(QStringLiteral("REVIT"));
    const TGUID neuf = Article(QStringLiteral("NEUF"));
    Photo(garde, "ancienne");
    Photo(revit, "supprimee", true);
    for (const char *f : {"GARDE.png", "REVIT.png", "NEUF.png"})
        Image(P(f), 200, 150);
    // With replacing off, the live picture of GARDE is passed over without an error line. The
    // picture marked as deleted does not count as present, so REVIT and NEUF make the two written.
    TImportPhotos run = Run(false);
    run.Executer({}, {});
    EXPECT_TRUE(run.FOutErreur.isEmpty()) << run.FOutErreur.join(u'\n').toStdString();
    EXPECT_EQ(run.nbImage, 2);
    EXPECT_EQ(Octets(garde), QByteArray("ancienne"));
    EXPECT_EQ(TailleEcrite(revit), QSize(200, 150));
    EXPECT_EQ(TailleEcrite(neuf), QSize(200, 150));
    // The first 1 shows that no second row was added beside the deleted one. count(datemodif)
    // skips nulls, so the second 1 shows that this row received a modification date.
    EXPECT_EQ(
        Val(QStringLiteral("SELECT count(*) || '|' || count(datemodif) FROM media_article WHERE article_id = "
                           "'%1'")
                .arg(GuidToText(revit))),
        QStringLiteral("1|1"))
        << "the soft-deleted row itself is revived";

    TImportPhotos remplace = Run(true);
    remplace.Executer({}, {});
    EXPECT_EQ(remplace.nbImage, 3);
    EXPECT_EQ(TailleEcrite(garde), QSize(200, 150));
}

TEST_F(ImportPhotosTest, SharedCodeAndMappedNamesDecodeEachFileOnce) {
    const TGUID a1 = Article(QStringLiteral("DUO"));
    const TGUID a2 = Article(QStringLiteral("DUO"), false, 2);
    Image(P("DUO.png"), 300, 200);
    // "local" is neither the value the run sets nor the server's usual default, so finding it
    // again proves that the earlier value was restored and not merely reset. The last argument,
    // false, makes the setting last for the session instead of the transaction.
    Exec(QStringLiteral("select set_config('synchronous_commit', 'local', false)"));
    const QString avant = Val(QStringLiteral("select current_setting('synchronous_commit')"));
    {
        // The inner block matters: the setting is still "off" once Executer has returned, and
        // comes back only when the run object is destroyed at the closing brace.
        TImportPhotos run = Run();
        run.Executer({}, {});
        EXPECT_EQ(run.nbImage, 2);
        EXPECT_EQ(run.Convertisseur().Decodages(), 1);
        EXPECT_FALSE(Octets(a1).isEmpty());
        EXPECT_EQ(Octets(a1), Octets(a2));
        EXPECT_EQ(Val(QStringLiteral("select current_setting('synchronous_commit')")), QStringLiteral("off"));
    }
    EXPECT_EQ(Val(QStringLiteral("select current_setting('synchronous_commit')")), avant)
        << "the session's setting comes back after a run";
    // Removed so that the second run meets only the two new files and its counts owe nothing to
    // the first.
    QFile::remove(P("DUO.png"));
    const TGUID p1 = Article(QStringLiteral("P1"));
    const TGUID p3 = Article(QStringLiteral("P3"));
    Image(P("Brique.png"), 50, 50);
    Image(P("inconnu.png"), 50, 50);
    // Two rows differing only in case send Brique.png to P1 and P3: two pictures written from one
    // decoding. A row whose name has no file, such as "autre", has no effect.
    const TFeuilleCalcul f = Feuille({{QStringLiteral("Nom"), QStringLiteral("Article")},
                                      {QStringLiteral("brique"), QStringLiteral("P1")},
                                      {QStringLiteral("BRIQUE"), QStringLiteral("P3")},
                                      {QStringLiteral("autre"), QStringLiteral("P9")}});
    TImportPhotos run = Run(true, &f);
    run.Executer({}, {});
    EXPECT_EQ(run.nbImage, 2);
    EXPECT_EQ(run.Convertisseur().Decodages(), 1);
    EXPECT_FALSE(Octets(p1).isEmpty());
    EXPECT_FALSE(Octets(p3).isEmpty());
    EXPECT_TRUE(run.FOutErreur.isEmpty()) << "a name no row maps is no error";
}

TEST_F(ImportPhotosTest, BrokenAndUndecodablePicturesAreErrorLinesAndTheRunGoesOn) {
    Article(QStringLiteral("CASSE"));
    Article(QStringLiteral("VECT"));
    const TGUID bon = Article(QStringLiteral("BON"));
    // Both files pass the extension test and match an article, so the failure comes from the
    // content. Each gives an "Erreur" line with its path, and neither counts in nbImage.
    Ecrire(P("CASSE.png"), "\x89PNG pas vraiment");
    Ecrire(P("VECT.emf"), QByteArray(64, '\1'));
    Image(P("BON.png"), 10, 10);
    TImportPhotos run = Run();
    run.Executer({}, {});
    EXPECT_EQ(run.nbImage, 1);
    EXPECT_FALSE(Octets(bon).isEmpty());
    ASSERT_EQ(run.FOutErreur.size(), 2);
    EXPECT_TRUE(
        run.FOutErreur[0].startsWith(QStringLiteral("Erreur : ") + P("CASSE.png") + QStringLiteral(" : ")))
        << run.FOutErreur[0].toStdString();
    EXPECT_TRUE(
        run.FOutErreur[1].startsWith(QStringLiteral("Erreur : ") + P("VECT.emf") + QStringLiteral(" : ")))
        << run.FOutErreur[1].toStdString();
}

// ---------------------------------------------------------------------------------------------
// The window

class ImporterPhotosFenetreTest : public ImportPhotosTest {
protected:
    TfrKvImporterPhotos *Open() {
        TImporterPhotosInfoParams p;
        window = TFoBase::Create<TFoKvImporterPhotos>(nullptr, &p, false,
                                                      InfoParamsClassOf<TImporterPhotosInfoParams>());
        QCoreApplication::processEvents();
        auto *f = static_cast<TfrKvImporterPhotos *>(window->Frame());
        // Each run reads the clock twice: at its start and at its end.
        f->Horloge = [this] {
            // The times are in milliseconds and are used up in order. With the list empty, both
            // readings are 0 and the run appears to last no time.
            const qint64 t = temps.isEmpty() ? 0 : temps.takeFirst();
            return t;
        };
        return f;
    }
    // "<absent>" keeps a missing file apart from an empty one.
    QByteArray FichierErreurs() {
        QFile in(QDir(config.path()).filePath(QStringLiteral("OUT.TXT")));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<absent>");
    }
    QList<qint64> temps;
};

TEST_F(ImporterPhotosFenetreTest, ControlsFollowTheFolderAndTheMappingFile) {
    EXPECT_NE(Formes().ActionByClassName(QStringLiteral("TFoKvImporterPhotos")), nullptr);
    TfrKvImporterPhotos *f = Open();
    EXPECT_EQ(
        window->windowTitle(),
        QStringLiteral("Importer des images à partir d'un dossier spécifique vers la base données articles"));
    EXPECT_EQ(f->cxlb()->text(), QStringLiteral("000"));
    EXPECT_FALSE(f->butCharger()->isEnabled());
    EXPECT_FALSE(f->cbRemplacer()->isEnabled());
    EXPECT_TRUE(f->cbRemplacer()->isChecked());
    EXPECT_EQ(f->TailleImage()->value(), 40);
    EXPECT_FALSE(f->itmSpSh()->Enabled());
    // Setting the folder is what enables the button and the replace box; clearing it disables the
    // button again.
    f->RepImages()->SetEditValue(dossier.path());
    EXPECT_TRUE(f->butCharger()->isEnabled());
    EXPECT_TRUE(f->cbRemplacer()->isEnabled());
    f->RepImages()->SetEditValue(QString());
    EXPECT_FALSE(f->butCharger()->isEnabled());

    const QString csv = dossier.filePath(QStringLiteral("m.csv"));
    Ecrire(csv, "Code;Nom\nP1;brique\n");
    // Takes the place of the file dialog. AFichier goes both ways: it arrives with the current
    // file, empty here, and leaves with the chosen one; returning true means that a choice was
    // made.
    TfrKvImporterPhotos::OpenDialog = [&](QWidget *, QString &AFichier) {
        EXPECT_EQ(AFichier, QString());
        AFichier = csv;
        return true;
    };
    f->FichierExcelPropertiesButtonClick();
    EXPECT_EQ(f->FichierExcel()->text(), csv);
    EXPECT_TRUE(f->itmSpSh()->Enabled());
    // The preview shows the sheet as read, header included, hence two rows for a single mapped
    // name.
    EXPECT_EQ(f->SheetBook()->rowCount(), 2);
    EXPECT_EQ(f->SheetBook()->item(1, 1)->text(), QStringLiteral("brique"));

    // Must exist before the missing file is entered, so that the error message is recorded here. A
    // file that cannot be read also hides and empties the preview, so the former mapping does not
    // stay on view.
    TScriptedPrompts prompts;
    f->FichierExcel()->SetEditValue(dossier.filePath(QStringLiteral("absent.xlsx")));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("absent.xlsx")));
    EXPECT_FALSE(f->itmSpSh()->Enabled());
    EXPECT_EQ(f->SheetBook()->rowCount(), 0);
}

TEST_F(ImporterPhotosFenetreTest, RunShowsTheSummaryAndWritesTheErrorFile) {
    const TGUID p1 = Article(QStringLiteral("P1"));
    Image(P("brique.png"), 30, 30);
    Image(P("X9.png"), 30, 30);
    const QString csv = config.filePath(QStringLiteral("m.csv"));
    // Both names are mapped, but no article has the code X9. Unlike a name without a row, which is
    // silent, a mapped code that is not found gives an error line.
    Ecrire(csv, "Nom;Code article\nbrique;P1\nX9;X9\n");
    TfrKvImporterPhotos *f = Open();
    f->FichierExcel()->SetEditValue(csv);
    f->RepImages()->SetEditValue(dossier.path());

    // The error file opens in the text editor; a long run shows hours.
    TScriptedPrompts prompts;
    QString ouvert;
    // Keeps a copy of the services, because the replacement below refers to a local variable. They
    // are put back after the second run, before that variable goes out of scope.
    const TServicesCommandes avant = ServicesCommandes();
    ServicesCommandes().OuvrirEditeurTexte = [&](const QString &AFichier) { ouvert = AFichier; };
    // 2234 - 1000 = 1234 ms, shown as 1.234s.
    temps = {1000, 2234};
    f->butCharger()->click();
    EXPECT_EQ(f->nbImage, 1);
    EXPECT_EQ(f->nbFichier, 2);
    EXPECT_FALSE(Octets(p1).isEmpty());
    EXPECT_EQ(f->cxlb()->text(), QStringLiteral("Temps 1.234s Images enregistrées : 1"));
    EXPECT_EQ(f->butCharger()->text(), QStringLiteral("Charger"));
    EXPECT_FALSE(f->Progression()->isVisible());
    EXPECT_EQ(FichierErreurs(), QByteArray("\xEF\xBB\xBF") +
                                    (QStringLiteral("Article introuvable : X9 -> ") + P("X9.png")).toUtf8() +
                                    "\r\n");
    EXPECT_EQ(ouvert, QDir(config.path()).filePath(QStringLiteral("OUT.TXT")));
    // Cleared so that the check after the second run proves that the editor was opened again.
    ouvert.clear();
    // 3,723,000 ms is 3723 s = 3600 + 2 * 60 + 3, shown as 01:02:03.
    temps = {0, 3723000};
    f->butCharger()->click();
    ServicesCommandes() = avant;
    EXPECT_EQ(ouvert, QDir(config.path()).filePath(QStringLiteral("OUT.TXT")));
    EXPECT_EQ(f->cxlb()->text(), QStringLiteral("Temps 01:02:03 Images enregistrées : 1"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(ImporterPhotosFenetreTest, StopButtonAndClosingEndTheRunAfterTheCurrentFile) {
    for (const char *code : {"A1", "A2", "A3"}) {
        Article(QLatin1String(code));
        Image(P((std::string(code) + ".png").c_str()), 20, 20);
    }
    TfrKvImporterPhotos *f = Open();
    f->RepImages()->SetEditValue(dossier.path());
    struct Cas {
        const char *nom;
        std::function<void()> arret;
    };
    for (const Cas &c :
         {Cas{"Arrêter", [f] { f->butCharger()->click(); }}, Cas{"fermeture", [this] { window->close(); }}}) {
        // Stays empty if the run never processes events, so it also proves that the queued call
        // arrived while the run was going on.
        QStringList pendant;
        // Delivered by the events the run processes after its first file.
        QMetaObject::invokeMethod(
            f,
            [&] {
                pendant.append(f->butCharger()->text());
                c.arret();
            },
            Qt::QueuedConnection);
        // Returns only when the run is over, which is why the results can be checked at once and
        // why the queued call may refer to locals of this loop. Inside it, the same button reads
        // "Arrêter" and its click asks for the stop.
        f->butCharger()->click();
        EXPECT_EQ(pendant, QStringList{QStringLiteral("Arrêter")}) << c.nom;
        EXPECT_EQ(f->nbFichier, 1) << c.nom;
        // The second pass writes A1 again, although the first already stored it, because the
        // replace box is ticked by default.
        EXPECT_EQ(f->nbImage, 1) << c.nom;
        EXPECT_EQ(f->cxlb()->text().endsWith(QStringLiteral("Images enregistrées : 1")), true) << c.nom;
        EXPECT_EQ(f->butCharger()->text(), QStringLiteral("Charger")) << c.nom;
        ASSERT_FALSE(window.isNull()) << c.nom << ": the window stays open";
    }
    // Idle, the window closes.
    window->close();
    // Lets a deferred destruction take place; the check accepts a window that is destroyed or
    // merely hidden.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

} // namespace
