// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/message_dialogs_menu.h"

#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/services/template_service.h"
#include "core/mail/email_html_generator.h"
#include "ui/preview/message_preview_dialog.h"
#include "ui/preview/preview_card_geometry.h"
#include "ui/widgets/open_message_dialog.h"
#include "ui/widgets/template_picker_dialog.h"

#include <QMainWindow>
#include <QMenuBar>

namespace corvane {

void installMessageDialogsMenu(QMainWindow &window)
{
    QMenu *menu = window.menuBar()->addMenu(I18n::tr(QStringLiteral("Messaggio")));
    menu->setObjectName(QStringLiteral("messageDialogsMenu"));
    QObject::connect(menu->addAction(I18n::tr(QStringLiteral("Scegli template"))), &QAction::triggered, &window, [&window] {
        const auto record = TemplatePickerDialog::ask(TemplateService::instance(), &window);
        if (!record)
            return;
        MessagePreviewDialog::Inputs inputs;
        inputs.subject = record->subject;
        inputs.html = EmailHtmlGenerator::buildHtmlFromJson(record->jsonBlocks);
        inputs.pageProps = PreviewCardGeometry::pagePropsOf(record->jsonBlocks);
        MessagePreviewDialog(inputs, &window).exec();
    });
    QObject::connect(menu->addAction(I18n::tr(QStringLiteral("Apri Messaggio"))), &QAction::triggered, &window, [&window] {
        const auto message = OpenMessageDialog::ask({}, DbHelper::instance(), &window);
        if (!message)
            return;
        MessagePreviewDialog::Inputs inputs;
        inputs.subject = message->subject;
        inputs.html = EmailHtmlGenerator::buildHtmlFromJson(message->json);
        if (inputs.html.isEmpty())
            inputs.html = message->html;
        inputs.pageProps = PreviewCardGeometry::pagePropsOf(message->json);
        MessagePreviewDialog(inputs, &window).exec();
    });
}

}
