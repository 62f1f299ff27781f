// Packs PNG pictures into one sprite sheet with free-tex-packer-core (a real
// texture packer's placement, trimming and rotation) and writes it with our
// own template, sheet_format2.mst: a property list of format 2 beside its PNG.
// Usage: node pack_sheet.js <out-dir> <sheet-name> <allow-rotation 0|1> <picture.png>...
// Finds the package through NODE_PATH.
const fs = require('fs');
const path = require('path');
const packer = require('free-tex-packer-core');

const [outDir, sheetName, rotation, ...pictures] = process.argv.slice(2);
const images = pictures.map((p) => ({path: path.basename(p), contents: fs.readFileSync(p)}));
const options = {
    textureName: sheetName,
    exporter: {
        type: 'plist-format2',
        fileExt: 'plist',
        allowTrim: true,
        allowRotation: true,
        content: fs.readFileSync(path.join(__dirname, 'sheet_format2.mst'), 'utf8'),
    },
    allowRotation: rotation === '1',
    allowTrim: true,
    detectIdentical: false,
    padding: 2,
    removeFileExtension: false,
    prependFolderName: false,
    width: 512,
    height: 512,
};
packer(images, options, (files, error) => {
    if (error) {
        console.error('packing failed:', error);
        process.exit(1);
    }
    for (const file of files)
        fs.writeFileSync(path.join(outDir, file.name), file.buffer);
});
