// The page's words beyond the picture: a text view of the page on show (its
// lines in Unicode, selectable, in the language so that the browser
// offers to translate it, announced to screen readers with the article's
// title and n/m), and the address naming the page (#p=N, page numbers as
// the page table's), which opens the magazine at that page.
//
// page.js asks `startPage()` for the page to open at and hands every page
// that begins to show to `show()`; `reserve()` tells its layout the room
// the view takes beside (or, on a tall screen, below) the picture.
'use strict';

window.diskmagWords = (() => {
  const STORAGE_KEY = 'diskmag.textView';

  const view = document.getElementById('words');
  const toggle = document.getElementById('words-toggle');
  const label = document.getElementById('words-label');
  const text = document.getElementById('words-text');

  // "#p=17": page 17; anything else (none, not a number): none. (A page that
  // no contents line leads to, such as one beyond 104, starts the magazine
  // at the contents: the host knows the pages.)
  function pageOfAddress(hash) {
    const match = /^#p=(\d{1,4})$/.exec(hash || '');
    return match ? Number(match[1]) : null;
  }

  let shownPage = null;

  function stored() {
    try {
      return localStorage.getItem(STORAGE_KEY);
    } catch (e) {
      return null;  // storage refused (a private window, a file: page)
    }
  }

  function remember(on) {
    try {
      localStorage.setItem(STORAGE_KEY, on ? 'on' : 'off');
    } catch (e) { /* not remembered */ }
  }

  // Closed at first, the picture whole (on a phone too, where the picture
  // fills the screen); the reader's choice is kept from then on.
  function shownAtFirst() {
    return stored() === 'on';
  }

  function tall() {
    return window.innerHeight > window.innerWidth;
  }

  function setOpen(on) {
    view.hidden = !on;
    toggle.setAttribute('aria-expanded', String(on));
    document.body.classList.toggle('words-open', on);
    document.body.classList.toggle('words-below', on && tall());
    window.dispatchEvent(new Event('resize'));
  }

  toggle.addEventListener('click', () => {
    const on = view.hidden;
    remember(on);
    setOpen(on);
  });
  // Wherever page.js has placed the picture: does the control cover it?
  function placeToggle() {
    const picture = document.getElementById('screen').getBoundingClientRect();
    const control = toggle.getBoundingClientRect();
    const covers = control.left < picture.right && control.right > picture.left &&
      control.top < picture.bottom && control.bottom > picture.top;
    toggle.classList.toggle('over-picture', covers);
  }
  // page.js places the picture through its style.
  new MutationObserver(placeToggle).observe(document.getElementById('screen'),
                                            { attributes: true, attributeFilter: ['style'] });
  window.addEventListener('resize', () => {
    document.body.classList.toggle('words-below', !view.hidden && tall());
  });
  // A link to another page, opened in this tab: the magazine starts there.
  window.addEventListener('hashchange', () => {
    const page = pageOfAddress(location.hash);
    if (page !== null && page !== shownPage) location.reload();
  });
  setOpen(shownAtFirst());

  return {
    // The page the address names, or null for the contents: where a run
    // starts (after a dropped module too, the address naming the page the
    // reader was on).
    startPage: () => pageOfAddress(location.hash),

    // The room the view takes (as its style sizes it), in CSS pixels:
    // beside the picture, or below it where the window is taller than wide.
    reserve() {
      if (view.hidden) return { width: 0, height: 0 };
      const box = view.getBoundingClientRect();
      return tall() ? { width: 0, height: Math.ceil(box.height) }
        : { width: Math.ceil(box.width), height: 0 };
    },

    // A page began to show: its number, lines and place.
    show(page, words, place) {
      shownPage = page;
      label.textContent = place;
      text.textContent = words;
      const address = `#p=${page}`;
      if (location.hash !== address) history.replaceState(null, '', address);
    },

    shown: () => ({ page: shownPage, place: label.textContent, text: text.textContent }),
  };
})();
