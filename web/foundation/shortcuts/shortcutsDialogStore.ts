import { create } from 'zustand';

export interface ShortcutsDialogState {
  open: boolean;
  setOpen(open: boolean): void;
  toggle(): void;
}

/** Whether the shortcuts cheat sheet is open; any page or key may open it. */
export const useShortcutsDialogStore = create<ShortcutsDialogState>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
  toggle: () => set((state) => ({ open: !state.open })),
}));
