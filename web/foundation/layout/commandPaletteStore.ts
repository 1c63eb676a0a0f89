import { create } from 'zustand';

export interface CommandPaletteState {
  open: boolean;
  setOpen(open: boolean): void;
  toggle(): void;
}

/** Whether the search and quick-action palette is open. */
export const useCommandPaletteStore = create<CommandPaletteState>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
  toggle: () => set((state) => ({ open: !state.open })),
}));
