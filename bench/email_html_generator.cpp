// SPDX-License-Identifier: GPL-3.0-or-later
// The designer renders the whole message on every change: one render must stay well under a
// frame (16 ms).
#include "bench_util.h"
#include "core/document/mail_document.h"
#include "core/mail/email_html_generator.h"
#include "core/services/app_services.h"

#include <QCoreApplication>

namespace {

// A data address of about 60 KB, the size of a shrunk inline JPEG.
std::string inlinePicture(int seed)
{
    QByteArray bytes(45 * 1024, char(seed));
    // The bytes are a repeating pattern, not a decodable JPEG: with seed 1 they run 1, 32, 63 and
    // so on, modulo 256. The 46,080 bytes become 61,440 base64 characters.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + seed) & 0xFF);
    return "data:image/jpeg;base64," + bytes.toBase64().toStdString();
}

// The ten kinds repeat five times over 50 blocks, giving 20 texts, 10 images and 5 each of button,
// spacer, columns and divider. Nothing is random, so runs can be compared.
QList<MailBlock> document()
{
    const QStringList kinds = {BlockType::text, BlockType::button, BlockType::spacer, BlockType::columns,
                               BlockType::text, BlockType::image, BlockType::text, BlockType::divider,
                               BlockType::text, BlockType::image};
    QList<MailBlock> blocks;
    int pictures = 0;
    for (int i = 0; i < 50; ++i) {
        const QString id = QString::number(1700000000000 + i);
        MailBlock block = MailBlock::createDefault(id, kinds[i % kinds.size()]);
        OrderedJson props = block.properties();
        if (block.type() == BlockType::text) {
            props["isPlaceholder"] = false;
            props["content"] = "<p>Paragrafo " + std::to_string(i) + " con <b>grassetto</b>, <a href=\"https://x.it\">link</a> e {{NOME}}.</p>";
            props["backgroundColor"] = "#F1F5F9";
            props["borderTopWidth"] = 1.0;
            // Images fall at i = 5, 9, 15, 19 and so on; the first five, up to i = 25, take a
            // picture, each with its own seed. The later five keep the properties from
            // createDefault.
            props["borderTopColor"] = "#CBD5E1";
        } else if (block.type() == BlockType::image && pictures < 5) { // the other images are web addresses
            props["url"] = inlinePicture(pictures++);
            props["alt"] = "Foto";
            props["link"] = "https://x.it/p?id=1&b=2";
        }
        // props is a separate copy, so the edits above reach the block only through this call.
        block = block.copyWith(props);
        if (block.type() == BlockType::columns) {
            // The suffixes keep child ids distinct from the parent's and from each other, as in
            // 1700000000003_l and 1700000000003_r.
            block = block.copyWith(std::nullopt, QList<MailBlock>{MailBlock::createDefault(id + "_l", BlockType::text).copyWith(
                                                      OrderedJson{{"content", "<p>Sinistra</p>"}, {"isPlaceholder", false}}),
                                                  MailBlock::createDefault(id + "_r", BlockType::button)});
        }
        blocks.append(block);
    }
    return blocks;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppServices services;
    const QList<MailBlock> blocks = document();
    const OrderedJson pageProps = MailDocument::defaultPageProps();
    qsizetype size = 0;
    benchMedianMs("generateHtml, 50 blocks, 5 inline pictures", 51, [&] {
        // The blocks and page properties are built beforehand, so the timing covers rendering
        // alone.
        size = EmailHtmlGenerator::buildEmailHtml(blocks, pageProps).size();
    });
    std::printf("HTML size: %lld characters\n", qlonglong(size));
    // Rendered once outside the timed lambda, so the next figure excludes HTML generation.
    const QString html = EmailHtmlGenerator::buildEmailHtml(blocks, pageProps);
    benchMedianMs("htmlToPlainText of that HTML", 51, [&] { (void)EmailHtmlGenerator::htmlToPlainText(html); });
    return 0;
}
