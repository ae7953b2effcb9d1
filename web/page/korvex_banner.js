// The console's banners: Korvex's own, and the one a packed song shows with its title.
const RULE = '='.repeat(73);

export const BANNER =
    `${RULE}\n\n` +
    "            KORVEX'08 32-EXE MUSIC\n" +
    '             \n' +
    '              ruk/plenk - morvath\n' +
    '             \n\n' +
    `${RULE}\n`;

export function titleBanner(title) {
    return `${RULE}\n\n            ${title}\n             \n\n${RULE}\n`;
}
