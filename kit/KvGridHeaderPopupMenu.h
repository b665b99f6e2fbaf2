#pragma once
// The column-header menu of every grid of the program: the grid's standard items, then the
// program's own: CSV and Excel exports, the grid print window, the print preview, the reset of
// the window's stored settings, the SQL text of an SQL grid and the ellipsis mode. Put in place
// of the grid's standard menu when the kit is loaded.

#include "platform/grid/GridHeaderMenu.h"

#include <QtCore/QStringList>

class Tkv7PropertiesStore;
class QVariant;

class TkvGridStdHeaderMenu : public TGridStdHeaderMenu {
public:
    using TGridStdHeaderMenu::TGridStdHeaderMenu;

    // The actions of the seven items (public so that tests drive them).
    void ExporterCsv();
    void ExporterXls();
    void ImprimerFr4();
    void ImprimerApercu();
    void EffacerReglages();
    void RequeteSql();
    void Ellipse();
    // Whether the ellipsis item is ticked: the column shows a label without word wrap.
    bool EllipseCochee() const;

    // The caption of the window holding the view (empty without one).
    static QString TitreFenetre(const QWidget *AView);
    // The layout store of the window or frame holding the view, or null.
    static Tkv7PropertiesStore *MagasinReglages(const QWidget *AView);
    // The CSV lines: the captions of the visible columns, then the selected rows in selection
    // order, or else every record that passes the filter and find text, in record order.
    static QStringList LignesCsv(TGridTableView *AView);
    // The file's bytes: the UTF-8 byte-order mark, then those lines ended by CR LF.
    static QByteArray OctetsCsv(TGridTableView *AView);
    // The text of one value in a CSV line.
    static QString TexteCsv(const QVariant &AValue, const TGridColumn *AColumn);

protected:
    void AjouterOperations() override;

private:
    // Runs an item's work; a failure goes to the application's handler.
    template <typename F> void Action(F &&f);
};
