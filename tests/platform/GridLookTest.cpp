// How a grid looks to its user: the focused row in the theme's selection colours whatever a
// screen paints its kinds of rows in, and columns wide enough for their header and first rows
// unless the user chose their width.

#include "platform/dataset/DataSet.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridLargeurs.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridTableWidget.h"
#include "tests/platform/GridTestSupport.h"
#include "tests/platform/RowsDataSet.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

#include <string>

namespace {

class GridLook : public ::testing::Test {
protected:
    void SetUp() override {
        ds.Open();
        source.CreateColumns();
        view.resize(1024, 400);
    }
    TGridColumn *Col(const char *name) { return view.FindColumn(QString::fromLatin1(name)); }
    int Visible(TGridColumn *c) {
        const auto cols = view.VisibleColumns();
        return int(std::find(cols.begin(), cols.end(), c) - cols.begin()) + 1;
    }
    // The cell painted by the grid's delegate, alone on an image.
    QImage Cellule(int record, const char *column) {
        const QModelIndex i =
            view.Table()->model()->index(view.DataController()->RecordToRow(record), Visible(Col(column)));
        QStyleOptionViewItem o;
        o.initFrom(view.Table()->viewport());
        o.rect = QRect(0, 0, 80, 20);
        o.font = view.Table()->font();
        QImage img(o.rect.size(), QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        view.Table()->itemDelegate()->paint(&p, o, i);
        return img;
    }
    static int Pixels(const QImage &img, const QColor &c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c;
        return n;
    }

    TRecordingSink sink;
    TRowsDataSet ds;
    TDataSource dsrc{&ds};
    TGridTableView view;
    TGridDataSetSource source{view.DataController(), &dsrc};
};

TEST_F(GridLook, TheFocusedRowIsReadableWhateverTheScreenPaintsItsRowsIn) {
    const QColor teal(0, 128, 128);
    QPalette pal = view.Table()->palette();
    pal.setColor(QPalette::Highlight, teal); // the worst theme for a teal kind of row
    pal.setColor(QPalette::HighlightedText, Qt::white);
    view.Table()->setPalette(pal);
    view.OptionsSelection().HideSelection = false;
    view.OnCustomDrawCell = [&](TGridTableView *, TGridCellDrawInfo &c) { c.TextColor = teal; };
    view.SetFocusedRecordIndex(1);

    const QImage focused = Cellule(1, "code");
    EXPECT_GT(Pixels(focused, teal), 100) << "the selection's background";
    EXPECT_GT(Pixels(focused, Qt::white), 0) << "the text in the selection's text colour, readable";

    const QImage autre = Cellule(0, "code");
    EXPECT_GT(Pixels(autre, teal), 0) << "other rows keep the screen's colour";

    // A screen that paints the focused row's background too keeps its own colours.
    view.OnCustomDrawCell = [&](TGridTableView *, TGridCellDrawInfo &c) {
        c.TextColor = Qt::black;
        c.Background = QColor(255, 255, 0);
    };
    const QImage propre = Cellule(1, "code");
    EXPECT_GT(Pixels(propre, QColor(255, 255, 0)), 100);
    EXPECT_GT(Pixels(propre, Qt::black), 0);
}

TEST_F(GridLook, ColumnsShowTheirHeaderAndFirstRowsUnlessTheUserChoseTheirWidth) {
    TGridColumn *code = Col("code");
    TGridColumn *qte = Col("qte");
    code->SetCaption(QStringLiteral("Désignation du véhicule"));
    code->SetWidth(30); // the design's width, narrower than its header
    qte->SetCaption(QStringLiteral("Kilométrage"));
    ds.Rows[0][0] = QStringLiteral("Camion plateau Hyundai HD65 benne basculante");
    view.show();
    view.OptionsChanged();
    ds.Close();
    ds.Open(); // the rows arrive
    QCoreApplication::processEvents();

    QHeaderView *h = view.Table()->horizontalHeader();
    for (TGridColumn *c : {code, qte}) {
        SCOPED_TRACE(c->Caption().toStdString());
        const int logical = Visible(c);
        EXPECT_GE(view.Table()->columnWidth(logical), h->sectionSizeHint(logical)) << "the header is whole";
        EXPECT_EQ(view.Table()->columnWidth(logical), c->Width());
    }
    EXPECT_GE(view.Table()->columnWidth(Visible(code)),
              view.Table()->fontMetrics().horizontalAdvance(ds.Rows[0][0].toString()))
        << "the first rows are whole";

    // A width the user chose wins, however narrow, and stays across a refill.
    h->resizeSection(Visible(qte), 40);
    EXPECT_TRUE(GridLargeurs::Choisie(qte));
    ds.Close();
    ds.Open();
    view.OptionsChanged();
    EXPECT_EQ(view.Table()->columnWidth(Visible(qte)), 40);
    EXPECT_EQ(qte->Width(), 40);
}

// The rows on screen are measured before the first paint, the other columns and the rest of the
// first hundred rows once the page is painted; rows past the first hundred never widen a column.
TEST_F(GridLook, ColumnsFitTheRowsOnScreenFirstAndTheFirstHundredOnceThePageIsPainted) {
    const QString longue = QStringLiteral("Camion plateau Hyundai HD65 benne basculante");
    struct TCas {
        const char *Quoi;
        int Rang;
        const char *Colonne;
        bool AvantPeinture, Apres;
    };
    for (const TCas &cas : {TCas{"a row on screen", 0, "code", true, true},
                            TCas{"a row further down the first hundred", 80, "code", false, true},
                            TCas{"a row past the first hundred", 150, "code", false, false},
                            TCas{"a column right of the screen", 0, "qte", false, true}}) {
        SCOPED_TRACE(cas.Quoi);
        TRowsDataSet donnees;
        TDataSource source{&donnees};
        TGridTableView grille;
        TGridDataSetSource lien{grille.DataController(), &source};
        donnees.Open();
        lien.CreateColumns();
        grille.resize(1024, 400);
        TGridColumn *code = grille.FindColumn(QStringLiteral("code"));
        TGridColumn *qte = grille.FindColumn(QStringLiteral("qte"));
        code->SetWidth(QStringLiteral("qte") == QLatin1String(cas.Colonne) ? 1100 : 30);
        qte->SetWidth(20);
        donnees.Rows.clear();
        for (int r = 0; r < 200; ++r)
            donnees.Rows.append({QStringLiteral("C%1").arg(r), r, true});
        const bool surCode = QLatin1String(cas.Colonne) == QLatin1String("code");
        donnees.Rows[cas.Rang][surCode ? 0 : 1] = surCode ? QVariant(longue) : QVariant(-2000000000);
        grille.show();
        QCoreApplication::processEvents(); // laid out and painted, empty
        TGridColumn *c = surCode ? code : qte;
        const int avant = c->Width();
        donnees.Close();
        donnees.Open(); // the rows arrive
        const int attendue = grille.Table()->fontMetrics().horizontalAdvance(grille.CellText(cas.Rang, c));
        ASSERT_LT(avant, attendue) << "the header alone is narrower than the text";
        EXPECT_EQ(c->Width() >= attendue, cas.AvantPeinture) << "before the first paint";
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(c->Width() >= attendue, cas.Apres) << "once painted";
        const std::vector<TGridColumn *> vues = grille.VisibleColumns();
        const int logique = int(std::find(vues.begin(), vues.end(), c) - vues.begin()) + 1;
        EXPECT_EQ(grille.Table()->columnWidth(logique), c->Width()) << "the table shows it";
    }
}

} // namespace

// The grid lines drawn as rectangles fall on the very pixels QTableView's own lines cover, over a
// whole page or a part of it, scrolled, with a column hidden; rows spanning the grid (groups)
// leave the lines to QTableView.
TEST_F(GridLook, GridLinesAreTheTableViewsOwnPixelForPixel) {
    ds.Close();
    ds.Rows.clear();
    for (int r = 0; r < 80; ++r)
        ds.Rows.append({QStringLiteral("C%1").arg(r), r * 7, r % 3 == 0});
    ds.Open();
    view.resize(300, 240);
    for (const char *n : {"code", "qte", "actif"})
        Col(n)->SetWidth(130);
    view.show();
    QCoreApplication::processEvents();
    auto *table = static_cast<TGridTableWidget *>(view.Table());
    ASSERT_TRUE(table->LignesEnRectangles());
    // The viewport painted over AZone (all of it when empty), lines drawn either way.
    const auto peindre = [table](bool ARectangles, const QRect &AZone) {
        table->SetLignesEnRectangles(ARectangles);
        QWidget *vp = table->viewport();
        QImage img(vp->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::magenta);
        vp->render(&img, QPoint(), AZone.isNull() ? QRegion(vp->rect()) : QRegion(AZone));
        table->SetLignesEnRectangles(true);
        return img;
    };
    struct TCas {
        const char *Quoi;
        int Haut, Gauche;
        bool QteCachee;
        QRect Zone;
        const char *Feuille = "";
    };
    for (const TCas &cas :
         {TCas{"the first page", 0, 0, false, {}}, TCas{"scrolled down and right", 30, 90, false, {}},
          TCas{"a column hidden", 0, 0, true, {}},
          TCas{"a part of the page", 10, 40, false, QRect(57, 13, 150, 61)},
          TCas{"a screen's own line colour",
               0,
               0,
               false,
               {},
               "QTableView { gridline-color: rgb(128, 0, 128); }"}}) {
        SCOPED_TRACE(cas.Quoi);
        table->setStyleSheet(QString::fromLatin1(cas.Feuille));
        Col("qte")->SetVisible(!cas.QteCachee);
        QCoreApplication::processEvents();
        table->verticalScrollBar()->setValue(cas.Haut);
        table->horizontalScrollBar()->setValue(cas.Gauche);
        const QImage qt = peindre(false, cas.Zone), nous = peindre(true, cas.Zone);
        EXPECT_EQ(nous, qt);
        if (*cas.Feuille) {
            EXPECT_GT(Pixels(nous, QColor(128, 0, 128)), 100) << "the lines in the screen's colour";
        }
        EXPECT_NE(nous, peindre(true, QRect(0, 0, 1, 1))) << "the page was painted";
    }
    Col("actif")->SetGroupIndex(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(table->LignesEnRectangles()) << "group rows span the grid";
    Col("actif")->SetGroupIndex(-1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(table->LignesEnRectangles());
}

// Scroll bars at rest painted from their picture look as they paint themselves, the first time
// and from the picture kept, wherever their slider stands.
TEST_F(GridLook, ScrollBarsAtRestLookAsTheyPaintThemselves) {
    ds.Close();
    ds.Rows.clear();
    for (int r = 0; r < 80; ++r)
        ds.Rows.append({QStringLiteral("C%1").arg(r), r, true});
    ds.Open();
    view.resize(300, 240);
    for (const char *n : {"code", "qte", "actif"})
        Col(n)->SetWidth(200);
    view.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto *table = static_cast<TGridTableWidget *>(view.Table());
    const auto peindre = [table](QScrollBar *ABarre, bool AImage) {
        table->SetBarresEnImage(AImage);
        QImage img(ABarre->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::magenta);
        ABarre->render(&img);
        table->SetBarresEnImage(true);
        return img;
    };
    for (QScrollBar *barre : {table->horizontalScrollBar(), table->verticalScrollBar()}) {
        ASSERT_TRUE(barre->isVisible());
        for (const int position : {0, barre->maximum() / 2, barre->maximum()}) {
            SCOPED_TRACE(std::to_string(barre->orientation()) + " at " + std::to_string(position));
            barre->setValue(position);
            const QImage propre = peindre(barre, false);
            EXPECT_EQ(peindre(barre, true), propre) << "painted into its picture";
            EXPECT_EQ(peindre(barre, true), propre) << "from the picture kept";
        }
    }
}
