// Makes korvex-player.html, the page that `korvex --pack OUT.html` fills with a song: the page
// template with the style sheet and the bundled script (engine and worklet inside) written in.
//   node korvex_packed_assemble.mjs TEMPLATE.html STYLE.css SCRIPT.js OUT.html
import { readFileSync, writeFileSync } from 'node:fs';

const [templatePath, stylePath, scriptPath, outPath] = process.argv.slice(2);
const template = readFileSync(templatePath, 'utf8');
const style = readFileSync(stylePath, 'utf8');
const script = readFileSync(scriptPath, 'utf8');

// Inside a <script> or <style> element these would end it early, or change how the rest parses.
for (const [name, text, endTag] of [['script', script, '</script'], ['style', style, '</style']]) {
    const lower = text.toLowerCase();
    if (lower.includes(endTag) || lower.includes('<!--')) {
        console.error(`korvex_packed_assemble: the ${name} holds "${endTag}" or "<!--"`);
        process.exit(1);
    }
}
// Functions as replacements: the script's own "$&" and "$'" stay as they are.
const page = template.replace('/*KORVEX-STYLE*/', () => style.trimEnd())
    .replace('/*KORVEX-SCRIPT*/', () => script.trimEnd());
writeFileSync(outPath, page);
