// Pages that `korvex --pack OUT.html` made, opened in headless Chromium from file:// addresses,
// as someone opens a page they were sent, with no server and no network:
// - Korvex's own song: the canonical banner, the render progress and its "+" marks, then the
//   status line past 2 s of song time; space pauses (the status stands still) and plays on;
//   Escape stops it and goes back to the start;
// - a module with its program: the banner with the module's title, its "+" marks, and play;
// - a page whose song has one byte changed says in one line that its song is damaged;
// - the player page itself, with no song, says so;
// - no script errors on the pages that play.
//   node --experimental-websocket packed_page_test.mjs OWN.html MARKS MODULE.html TITLE DAMAGED.html EMPTY.html
import { pathToFileURL } from 'node:url';
import { checks, openChromium, sleep, until } from './devtools.mjs';

const [ownPage, marks, modulePage, moduleTitle, damagedPage, emptyPage] = process.argv.slice(2);
const { failures, check } = checks();
const browser = await openChromium();
const { page, text, errors } = browser;

async function seconds() {
    const found = /seconds\s+(\d+\.\d+)/.exec(await text('status'));
    return found ? Number(found[1]) : -1;
}

const open = (path) => page('Page.navigate', { url: pathToFileURL(path).href });

async function run() {
    await open(ownPage);
    check(await until(async () => (await seconds()) > 2), 'own song: the status line passes 2 s of song time');
    check((await text('banner')).includes("KORVEX'08 32-EXE MUSIC"), 'own song: the canonical banner');
    check(/^Render action no\.\d+$/.test(await text('progress')),
        `own song: the render progress ("${await text('progress')}")`);
    check((await text('filled')) === marks, `own song: the "+" marks of korvex ("${await text('filled')}")`);
    check((await text('error')) === '', 'own song: no error shown');

    await browser.press(' ', 'Space', 32);
    check(await until(async () => (await text('play')) === 'Play'), 'space pauses');
    let paused = -1;
    await until(async () => {
        paused = await seconds();
        await sleep(1000);
        return (await seconds()) === paused;
    });
    check(paused > 2, `paused, the status stands still at ${paused} s`);
    await browser.press(' ', 'Space', 32);
    check(await until(async () => (await seconds()) > paused), 'space plays on');
    await browser.press('Escape', 'Escape', 27);
    check(await until(async () => (await seconds()) === 0 && (await text('play')) === 'Play'),
        'Escape stops and goes back to the start');

    await open(modulePage);
    check(await until(async () => (await seconds()) > 1), 'module: plays');
    check((await text('banner')).includes(`            ${moduleTitle}\n`),
        `module: the banner holds its title ("${await text('banner')}")`);
    check((await text('filled')).length > 0 && /^\++$/.test(await text('filled')),
        `module: "+" marks for the samples its program fills ("${await text('filled')}")`);
    check((await text('error')) === '', 'module: no error shown');
    check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.join(' | ') : ''}`);

    await open(damagedPage);
    const damaged = 'This packed page cannot play: its song is damaged.';
    check(await until(async () => (await text('error')) === damaged),
        `a damaged song is one line ("${await text('error')}")`);
    check((await seconds()) === 0, 'a damaged song plays nothing');

    await open(emptyPage);
    check(await until(async () => (await text('error')).startsWith('This packed page cannot play: it holds no song')),
        `the player page alone says it holds no song ("${await text('error')}")`);
}

try {
    await run();
} catch (e) {
    check(false, `the test ran to its end (${e.message})`);
} finally {
    await browser.close();
}
console.log(failures.length ? `packed page test: ${failures.length} failed` : 'packed page test: passed');
process.exit(failures.length ? 1 : 0);
