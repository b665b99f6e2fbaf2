#pragma once
// Outputs of prepared pages: CSV (one line per printed band holding texts, cells in x order),
// PDF through QPdfWriter, PNG of one page, and the one painting routine they share with the
// preview and printing.

#include "platform/report/ReportEngine.h"

class QPainter;

// Cells are quoted when they hold the separator, a quote or a line end; lines end with CRLF.
QByteArray RptCsvBytes(const TRptPreparedPages &APages, QChar ASeparator = QLatin1Char(';'));
// Writes the file without any dialog; raises Exception when it cannot be written.
void RptExportCsv(const TRptPreparedPages &APages, const QString &AFileName,
                  QChar ASeparator = QLatin1Char(';'));
void RptExportPdf(const TRptPreparedPages &APages, const QString &AFileName,
                  const QString &ATitle = QString());
void RptExportPng(const TRptPreparedPage &APage, const QString &AFileName, double ADotsPerMm = 4);
// Paints one page with APainter whose device has ADotsPerMm dots per millimetre.
void RptPaintPage(QPainter &APainter, const TRptPreparedPage &APage, double ADotsPerMm);
