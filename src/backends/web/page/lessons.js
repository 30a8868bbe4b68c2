// The lessons: the classroom's presets from presets.json (built from the presets'
// index), listed beside the screen with their student sheets, and ?preset=NAME, which
// starts the program with that preset loaded as the start-up FILE argument loads a
// file (the same reader and messages) at the preset's pace, unless the address sets
// tps itself.
'use strict';

(function () {
  const list = document.getElementById('lesson-list');
  const note = document.getElementById('start-note');
  const query = new URLSearchParams(location.search);
  const wanted = query.get('preset');
  const bundle = fetch('presets.json').then((response) => {
    if (!response.ok) throw new Error('presets.json: ' + response.status + ' ' + response.statusText);
    return response.json();
  });

  // What a lesson types at the two questions of "E", in words.
  function answers(preset) {
    const zoom = preset.zoom === '' ? 'Enter' : preset.zoom;
    return 'at "Center current object? (y/n)" type ' + preset.centre + ', at the scale prompt ' + zoom + '.';
  }

  bundle.then((data) => {
    for (const preset of data.presets) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = '?preset=' + encodeURIComponent(preset.name);
      link.textContent = preset.name;
      link.className = 'lesson';
      if (preset.name === wanted) link.setAttribute('aria-current', 'page');
      item.appendChild(link);
      const words = document.createElement('span');
      words.textContent = ' ' + preset.description + ' ';
      item.appendChild(words);
      if (preset.sheet) {
        const sheet = document.createElement('a');
        sheet.href = preset.sheet;
        sheet.target = '_blank';
        sheet.rel = 'noopener';
        sheet.textContent = 'student sheet';
        sheet.setAttribute('aria-label', 'student sheet for ' + preset.name);
        item.appendChild(sheet);
      }
      list.appendChild(item);
    }
  }, (error) => {
    list.textContent = 'The lessons could not be read (' + error.message + ').';
  });

  function tell(text) {
    note.textContent = text;
    note.hidden = false;
  }

  // The program's arguments for ?preset=NAME (null without one): the preset's system
  // written to /presets/NAME.sys in the page's memory, never into the stored files.
  async function startArguments(Module) {
    if (wanted === null) return null;
    let data;
    try {
      data = await bundle;
    } catch (error) {
      tell('The lesson ' + wanted + ' could not be loaded: ' + error.message + '. The menu starts empty.');
      return [];
    }
    const preset = data.presets.find((p) => p.name === wanted);
    if (!preset) {
      tell('There is no lesson named ' + JSON.stringify(wanted) + '. The menu starts empty; the lessons are listed ' +
        'beside the screen.');
      return [];
    }
    const FS = Module.FS;
    if (!FS.analyzePath('/presets').exists) FS.mkdir('/presets');
    const path = '/presets/' + preset.name + '.sys';
    // The file's bytes, one a character (the bundle holds them as JSON escapes).
    FS.writeFile(path, Uint8Array.from(preset.system, (c) => c.charCodeAt(0)));
    tell('Lesson ' + preset.name + ': ' + preset.description + '. After LOADED, press Enter, then E; ' +
      answers(preset));
    const args = [];
    if (!query.has('tps') && preset.tps !== '') args.push('--tps', preset.tps);
    args.push(path);
    return args;
  }

  window.vantorelStartParts = window.vantorelStartParts || [];
  window.vantorelStartParts.push(startArguments);
  window.vantorelLessons = { bundle };
})();
